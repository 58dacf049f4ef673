/*
 * Shows a fixed-size dialog reporting that one file was created, with buttons to play it, show it
 * in its folder, or close. The constructor calls OnInitDialog at once, so the text and buttons
 * exist as soon as the object does. OnPlay and OnFolder pass m_path to desktop helpers. Those
 * helpers report failures through a callback guarded by QPointer, which records the message and
 * shows a skinned warning over this dialog.
 */
#include "ui/skin/SuccessDlg.h"

#include "shell/Log.h"
#include "ui/skin/FileManager.h"
#include "ui/skin/PngButton.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinMessageDlg.h"
#include "ui/skin/TransparentStatic.h"

#include <QPainter>
#include <QPointer>

CSuccessDlg::CSuccessDlg(const QString& path, QWidget* parent)
    : CSkinDialog(QStringLiteral("Successful conversion."), QSize(500, 200), parent), m_path(path) {
    WriteLog(L"CSuccessDlg Constructor");
    // The controls are built right here, so Text() can be used straight after construction.
    OnInitDialog();
}

QString CSuccessDlg::SuccessText(const QString& path) {
    // For example, /tmp/a.mp4 becomes "/tmp/a.mp4" created successfully.
    return QLatin1Char('"') + path + QStringLiteral("\" created successfully.");
}

QString CSuccessDlg::Text() const {
    return m_text->Text();
}

void CSuccessDlg::OnInitDialog() {
    WriteLog(L"CSuccessDlg::OnInitDialog()");
    m_text = new CTransparentStatic(this);
    // The object name is label1047.
    m_text->setObjectName(QStringLiteral("label%1").arg(kTextId));
    m_text->setFont(skin::SkinFont(14));
    m_text->SetWordWrap(true);
    m_text->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setGeometry(80, 50, 402, 92);
    m_text->SetText(SuccessText(m_path));

    // The three buttons are 44 px above the bottom, separated by 8 px gaps, and end at x 482, 18
    // px inside the 500 px width.
    const int y = height() - 44;
    CPngButton* play =
        AddButton(kPlayId, QStringLiteral("Play File"), QRect(156, y, 110, 30), false, SkinGlyph::Play);
    CPngButton* folder =
        AddButton(kFolderId, QStringLiteral("Open Folder"), QRect(274, y, 124, 30), false, SkinGlyph::Folder);
    // The Close button has id 1 and is the default button, so it answers Enter.
    CPngButton* close = AddButton(1, QStringLiteral("Close"), QRect(406, y, 76, 30), true);
    connect(play, &QAbstractButton::clicked, this, &CSuccessDlg::OnPlay);
    connect(folder, &QAbstractButton::clicked, this, &CSuccessDlg::OnFolder);
    connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
}

void CSuccessDlg::OnPlay() {
    WriteLog(L"CSuccessDlg::OnPlay()");
    // If the callback runs after the dialog is destroyed, the QPointer is null and no message is
    // shown.
    OpenWithDefaultProgram(m_path, [self = QPointer<CSuccessDlg>(this)](const QString& message) {
        if (self)
            self->ShowDesktopFailure(message);
    });
}

void CSuccessDlg::OnFolder() {
    WriteLog(L"CSuccessDlg::OnFolder()");
    // A path with no '/' has no folder part, so nothing is opened and no message appears.
    if (!m_path.contains(QLatin1Char('/')))
        return;
    ShowFileInFolder(m_path, [self = QPointer<CSuccessDlg>(this)](const QString& message) {
        if (self)
            self->ShowDesktopFailure(message);
    });
}

void CSuccessDlg::ShowDesktopFailure(const QString& message) {
    // The message is stored before the modal box runs, so LastFailure() already holds it while the
    // box is open.
    m_lastFailure = message;
    CSkinMessageDlg box(QStringLiteral("Successful conversion."), message, CSkinMessageDlg::Badge::Warning,
                        {{1, QStringLiteral("OK")}}, 1, 1, this);
    box.exec(); // the dialog stays open
}

void CSuccessDlg::paintEvent(QPaintEvent* event) {
    CSkinDialog::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A green badge with a check mark, inset 10 px, to the left of the text.
    const QRectF badge(22, 68, 44, 44);
    QLinearGradient g(badge.topLeft(), badge.bottomLeft());
    g.setColorAt(0, QColor(104, 188, 122));
    g.setColorAt(1, QColor(52, 140, 78));
    p.setPen(QPen(QColor(36, 110, 58), 1));
    p.setBrush(g);
    p.drawEllipse(badge);
    DrawGlyph(p, SkinGlyph::Check, badge.adjusted(10, 10, -10, -10), Qt::white);
}
