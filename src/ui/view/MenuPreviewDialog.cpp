/*
 * Builds the DVD menu dialog: a form of choices on the left and a paged preview of the menu on the
 * right. Each edit to the heading, theme, background, music, Play all box or a label restarts a
 * short single-shot timer. When it fires, Redraw gathers the choices, has the built-in painter
 * check them, draws every menu page and shows the current one. Choices() turns the controls back
 * into DvdMenuChoices, storing the defaults (the stock heading, the first theme, generated labels)
 * as empty strings so that only the user's own values are kept.
 */
#include "ui/view/MenuPreviewDialog.h"

#include "disc/MenuLayout.h"
#include "disc/paint/MenuPainter.h"
#include "disc/paint/MenuPicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kPreviewHeight = 360; // the preview's height on the screen; its width follows the TV's shape
}

// m_wide is fixed from the choices: it sizes the preview and is handed back by Choices(), and no
// control changes it.
CMenuPreviewDialog::CMenuPreviewDialog(const QStringList& entries, const DvdMenuChoices& choices, bool pal,
                                       QWidget* parent)
    : QDialog(parent), m_entries(entries), m_pal(pal), m_wide(choices.look.wide) {
    setWindowTitle(QStringLiteral("DVD Menu"));
    auto* form = new QFormLayout;
    m_heading = new QLineEdit(choices.look.Heading());
    m_heading->setMaxLength(kMenuHeadingMaxLength);
    form->addRow(QStringLiteral("Heading:"), m_heading);
    m_theme = new QComboBox;
    m_theme->addItems(MenuThemeNames());
    // The theme is looked up in lower case; an unknown or empty theme gives -1, which becomes 0,
    // the first entry, and Choices() stores that as empty.
    m_theme->setCurrentIndex(std::max(0, int(MenuThemeNames().indexOf(choices.look.theme.toLower()))));
    form->addRow(QStringLiteral("Colours:"), m_theme);
    // Builds a line edit with a Browse button that opens at the edit's current text, and returns
    // the edit. It captures form by reference, so it is used only inside this constructor.
    const auto fileRow = [&](const QString& label, const QString& value, const QString& filter) {
        auto* edit = new QLineEdit(value);
        edit->setPlaceholderText(QStringLiteral("none"));
        auto* browse = new QPushButton(QStringLiteral("Browse..."));
        connect(browse, &QPushButton::clicked, this, [this, edit, filter] {
            const QString f = QFileDialog::getOpenFileName(this, QString(), edit->text(), filter);
            if (!f.isEmpty())
                edit->setText(f);
        });
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(browse);
        form->addRow(label, row);
        return edit;
    };
    m_background = fileRow(QStringLiteral("Background picture:"), choices.look.background,
                           QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.gif *.webp *.tif *.tiff)"));
    m_music = fileRow(QStringLiteral("Menu music:"), choices.music,
                      QStringLiteral("Sound files (*.mp3 *.wav *.ogg *.oga *.flac *.m4a *.aac *.opus *.wma)"));
    m_playAll = new QCheckBox(QStringLiteral("A \"Play all\" button"));
    m_playAll->setChecked(choices.look.playAll);
    form->addRow(QString(), m_playAll);
    m_afterTitle = new QComboBox;
    m_afterTitle->addItems({QStringLiteral("the menu"), QStringLiteral("the next title")});
    m_afterTitle->setCurrentIndex(choices.afterTitleNext ? 1 : 0);
    form->addRow(QStringLiteral("After a title:"), m_afterTitle);
    m_labels = new QListWidget;
    // Each row shows the user's trimmed label, or a name made by MenuLabel from the file; the
    // tooltip keeps the file's path.
    for (int i = 0; i < entries.size(); ++i) {
        const QString own = choices.labels.value(i).trimmed();
        auto* item = new QListWidgetItem(own.isEmpty() ? MenuLabel(entries[i]) : own);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setToolTip(entries[i]);
        m_labels->addItem(item);
    }
    form->addRow(QStringLiteral("Labels (double-click to edit):"), m_labels);

    m_picture = new QLabel;
    // The height is kPreviewHeight; wide gives 360 × 16/9 = 640 pixels, otherwise 360 × 4/3 = 480.
    m_picture->setFixedSize(int(kPreviewHeight * (m_wide ? 16.0 / 9.0 : 4.0 / 3.0)), kPreviewHeight);
    m_picture->setAlignment(Qt::AlignCenter);
    m_previous = new QPushButton(QStringLiteral("<"));
    m_next = new QPushButton(QStringLiteral(">"));
    m_pageText = new QLabel;
    m_problemText = new QLabel;
    m_problemText->setWordWrap(true);
    m_problemText->setStyleSheet(QStringLiteral("color: #b00000"));
    connect(m_previous, &QPushButton::clicked, this, [this] { ShowPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { ShowPage(m_page + 1); });
    auto* pager = new QHBoxLayout;
    pager->addWidget(m_previous);
    pager->addStretch();
    pager->addWidget(m_pageText);
    pager->addStretch();
    pager->addWidget(m_next);
    auto* preview = new QVBoxLayout;
    preview->addWidget(m_picture);
    preview->addLayout(pager);
    preview->addWidget(m_problemText);
    preview->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* columns = new QHBoxLayout;
    columns->addLayout(form, 1);
    columns->addLayout(preview);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addWidget(buttons);

    // Each change restarts the timer, so a burst of typing redraws once, 150 ms after the last
    // key. The After a title box is not connected and never triggers a redraw.
    m_redraw = new QTimer(this);
    m_redraw->setSingleShot(true);
    m_redraw->setInterval(150);
    connect(m_redraw, &QTimer::timeout, this, &CMenuPreviewDialog::Redraw);
    connect(m_heading, &QLineEdit::textChanged, this, &CMenuPreviewDialog::ScheduleRedraw);
    connect(m_background, &QLineEdit::textChanged, this, &CMenuPreviewDialog::ScheduleRedraw);
    connect(m_music, &QLineEdit::textChanged, this, &CMenuPreviewDialog::ScheduleRedraw);
    connect(m_theme, &QComboBox::currentIndexChanged, this, &CMenuPreviewDialog::ScheduleRedraw);
    connect(m_playAll, &QCheckBox::toggled, this, &CMenuPreviewDialog::ScheduleRedraw);
    connect(m_labels, &QListWidget::itemChanged, this, &CMenuPreviewDialog::ScheduleRedraw);
    // Drawn once now so the dialog opens with its preview.
    Redraw();
}

// A label cleared to blank falls back to its generated name, so there is always one label per row.
QStringList CMenuPreviewDialog::Labels() const {
    QStringList labels;
    for (int i = 0; i < m_labels->count(); ++i) {
        const QString text = m_labels->item(i)->text().trimmed();
        labels << (text.isEmpty() ? MenuLabel(m_entries.value(i)) : text);
    }
    return labels;
}

// Values equal to their defaults are stored empty: the stock heading, theme index 0, and a label
// equal to MenuLabel of its file. A row left as generated gives "", while one edited to "Beach"
// gives "Beach".
DvdMenuChoices CMenuPreviewDialog::Choices() const {
    DvdMenuChoices c;
    c.look.heading = m_heading->text() == QString::fromUtf8(kMenuHeading) ? QString() : m_heading->text();
    c.look.theme = m_theme->currentIndex() == 0 ? QString() : m_theme->currentText();
    c.look.background = m_background->text().trimmed();
    c.look.playAll = m_playAll->isChecked();
    c.look.wide = m_wide;
    c.music = m_music->text().trimmed();
    c.afterTitleNext = m_afterTitle->currentIndex() == 1;
    const QStringList labels = Labels();
    for (int i = 0; i < labels.size(); ++i)
        c.labels << (labels[i] == MenuLabel(m_entries.value(i)) ? QString() : labels[i]);
    return c;
}

void CMenuPreviewDialog::ScheduleRedraw() {
    m_redraw->start();
}

// Stopping the timer first keeps a pending timeout from drawing again after a direct call. The
// music is checked only if the look has no problem, so at most one problem is shown; with a
// problem the background is left out of the drawing.
void CMenuPreviewDialog::Redraw() {
    m_redraw->stop();
    const DvdMenuChoices c = Choices();
    QStringList warnings;
    // The window's own painter judges the look (the same one draws the disc's menu).
    m_problem = BuiltInMenuPainting()->checkLook(c.look, Labels(), &warnings);
    if (m_problem.isEmpty() && !c.music.isEmpty())
        m_problem = MenuMusicProblem(c.music);
    MenuLook look = c.look;
    if (!m_problem.isEmpty())
        look.background.clear(); // shown on the plain background until the picture is mended
    // With no labels, one empty label is passed so that the painter still gets an entry to draw.
    const MenuPicture drawn = DrawMenuPicture(m_pal, Labels().isEmpty() ? QStringList{QString()} : Labels(), look);
    m_pages = drawn.pages;
    m_problemText->setText((QStringList{m_problem} + warnings).join(QLatin1Char('\n')).trimmed());
    // The current page is kept if it still exists, otherwise the last page is shown; an empty
    // result gives -1, which ShowPage clamps to 0.
    ShowPage(std::min(m_page, int(m_pages.size()) - 1));
}

// The page is clamped to the pages that exist, and the image is scaled to the label's fixed size
// without keeping its aspect ratio. With 3 pages, ShowPage(5) shows page index 2 and disables the
// Next button.
void CMenuPreviewDialog::ShowPage(int page) {
    m_page = std::clamp(page, 0, std::max(int(m_pages.size()) - 1, 0));
    if (!m_pages.empty())
        m_picture->setPixmap(QPixmap::fromImage(
            m_pages[m_page].scaled(m_picture->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_pageText->setText(QStringLiteral("Page %1 of %2").arg(m_page + 1).arg(m_pages.size()));
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < int(m_pages.size()));
}
