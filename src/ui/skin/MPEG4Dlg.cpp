/*
 * Builds a fixed-size skinned dialog with three wrapped paragraphs, a clickable web link and a
 * close button, all placed at fixed offsets from the top of ContentRect.
 */
#include "ui/skin/MPEG4Dlg.h"

#include "shell/Log.h"
#include "ui/skin/PngButton.h"
#include "ui/skin/Skin.h"
#include "ui/skin/TransparentStatic.h"

#include <QLabel>

const char* const CMPEG4Dlg::kCodecPage = "https://www.xvid.com/download/";

namespace {

// Each paragraph is a word-wrapped label aligned to the top left in a rectangle of fixed height.
CTransparentStatic* AddText(QWidget* parent, const QRect& rect, const QString& text) {
    auto* label = new CTransparentStatic(parent);
    label->setFont(skin::SkinFont(13));
    label->SetWordWrap(true);
    label->SetAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(rect);
    label->SetText(text);
    return label;
}

} // namespace

CMPEG4Dlg::CMPEG4Dlg(QWidget* parent) : CSkinDialog(QStringLiteral("About MPEG-4"), QSize(520, 340), parent) {
    WriteLog(L"CMPEG4Dlg constructor");
    // The controls are built in the constructor, so the dialog is complete as soon as it exists.
    OnInitDialog();
}

void CMPEG4Dlg::OnInitDialog() {
    WriteLog(L"CMPEG4Dlg::OnInitDialog");
    const QRect c = ContentRect();
    // Offsets stack downward: 0 to 84, 92 to 142, the link at 146 to 166, and the last paragraph
    // at 176 to 212, each with a small gap.
    AddText(this, QRect(c.left(), c.top(), c.width(), 84),
            QStringLiteral(
                "Please note that MPEG-4 files are saved as AVI file format, i.e. MPEG-4 is a kind of "
                "AVI.\n\nSo in order to convert to MPEG-4 please click the \"Settings\" button and go to the "
                "\"AVI\" tab. Then select an MPEG-4 codec from the download list."));
    AddText(this, QRect(c.left(), c.top() + 92, c.width(), 50),
            QStringLiteral(
                "If there is no MPEG-4 codec installed on your system please use the following link to "
                "download and install the XviD codec. It is one of the most popular free MPEG-4 codecs."));
    m_link = new QLabel(this);
    // The object name carries the link's control number, "label1043", so the link can be found by
    // name.
    m_link->setObjectName(QStringLiteral("label%1").arg(kLinkId));
    m_link->setFont(skin::SkinFont(13, QFont::DemiBold));
    m_link->setText(
        QStringLiteral("<a href=\"%1\" style=\"color:#2c4a7c;\">%1</a>").arg(QLatin1String(kCodecPage)));
    m_link->setTextFormat(Qt::RichText);
    m_link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // A click opens the address through Qt's desktop services; the dialog has no handler of its
    // own.
    m_link->setOpenExternalLinks(true);
    m_link->setAttribute(Qt::WA_TranslucentBackground);
    m_link->setGeometry(c.left(), c.top() + 146, c.width(), 20);
    AddText(this, QRect(c.left(), c.top() + 176, c.width(), 36),
            QStringLiteral("Then set \"Output Format\" to AVI on the main screen of the program. "));
    CPngButton* close =
        AddButton(1, QStringLiteral("CLOSE"), QRect(width() - 102, height() - 44, 84, 30), true);
    // The button closes the dialog with an accepted result.
    connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
}
