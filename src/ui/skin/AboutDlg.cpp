/*
 * Builds the About box as a 500 by 236 skinned dialog: four text lines stacked beside the program
 * icon, and an OK button that accepts it.
 */
#include "ui/skin/AboutDlg.h"

#include "shell/Log.h"
#include "ui/skin/PngButton.h"
#include "ui/skin/Skin.h"
#include "ui/skin/TransparentStatic.h"

#include <QCoreApplication>
#include <QPainter>

namespace {

QString VersionLine() {
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("Trovik DVD Creator Pro") +
           (version.isEmpty() ? QString() : QStringLiteral(" ") + version);
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : CSkinDialog(QStringLiteral("About TrovikSoft Video Converter"), QSize(500, 236), parent) {
    WriteLog(L"CAboutDlg::CAboutDlg");
    const QStringList lines = Lines();
    // fonts and colors hold one entry per line of Lines(), indexed by the same i, so a line added
    // there needs an entry in both.
    const QFont fonts[] = {skin::SkinFont(18, QFont::Bold), skin::SkinFont(13), skin::SkinFont(13),
                           skin::SkinFont(13)};
    const QColor colors[] = {skin::color::kHeading, skin::color::kMutedText, skin::color::kText,
                             skin::color::kText};
    int y = 56;
    for (int i = 0; i < lines.size(); ++i) {
        auto* label = new CTransparentStatic(this);
        label->setFont(fonts[i]);
        label->SetTextColor(colors[i]);
        const int h = i == 0 ? 28 : 20;
        label->setGeometry(112, y, width() - 130, h);
        label->SetText(lines[i]);
        // The heading is 28 high and the rest 20, with a 16-pixel gap after the version line.
        // Starting from y 56, the lines begin at 56, 88, 124 and 148.
        y += h + (i == 1 ? 16 : 4);
    }
    CPngButton* ok = AddButton(1, QStringLiteral("OK"), QRect(width() - 102, height() - 44, 84, 30), true);
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
}

QStringList CAboutDlg::Lines() const {
    return {QStringLiteral("TrovikSoft Video Converter "), VersionLine(),
            QStringLiteral("This software uses libraries from the FFmpeg project"),
            QStringLiteral("Copyright \u00a9 Trovik Soft. All rights reserved.")};
}

void CAboutDlg::paintEvent(QPaintEvent* event) {
    CSkinDialog::paintEvent(event);
    QPainter p(this);
    // The 72-pixel icon sits left of the labels, which start at x 112.
    p.drawPixmap(24, 58, skin::ProgramIconPixmap(72));
}
