/*
 * Edits one title's subtitle and audio tracks in two tables, filled from a copy of the title. Each
 * row keeps what identifies it as data under kRole on its source or stream item: for a subtitle,
 * the file and stream number; for audio, the stream index. Its language is a combo cell widget
 * whose item data is the language code, and its flags are check items. Result reads the tables
 * back into a copy of the original title, replacing both track lists. MoveAudio round-trips
 * through Result and then rebuilds the audio table, so unsaved edits survive a move.
 */
#include "ui/view/TitlePropertiesDialog.h"

#include "engine/TrackLanguage.h"
#include "ui/TitleProperties.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// These column numbers must follow the header order that is passed to Table.
enum SubtitleColumn { SubSource, SubLanguage, SubForced, SubShown, SubColumns };
enum AudioColumn { AudioKeep, AudioStream, AudioLanguage, AudioColumns };
constexpr int kRole = Qt::UserRole;

// A language chooser: "Unknown" (empty) and the known languages by name.
QComboBox* LanguageBox(const QString& code) {
    // The box has no parent until setCellWidget takes it. Each entry's data is the language code,
    // and "Unknown" carries an empty code.
    auto* box = new QComboBox;
    box->addItem(QStringLiteral("Unknown"), QString());
    for (const QString& c : KnownLanguageCodes())
        box->addItem(QStringLiteral("%1 (%2)").arg(LanguageName(c), c), c);
    // A code the list does not hold makes findData return -1, which clamps to 0, so it shows as
    // Unknown.
    box->setCurrentIndex(std::max(0, box->findData(code)));
    return box;
}

// A disabled item is checkable but not enabled, so the user cannot toggle it. It still shows its
// check state, and Result still reads that state.
QTableWidgetItem* CheckItem(bool on, bool enabled = true) {
    auto* item = new QTableWidgetItem;
    item->setFlags(enabled ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled : Qt::ItemIsUserCheckable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

// The column count comes from the header list. Selection works on whole rows, one at a time, which
// is what currentRow relies on in Remove and the move buttons.
QTableWidget* Table(const QStringList& headers) {
    auto* t = new QTableWidget(0, int(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->horizontalHeader()->setStretchLastSection(false);
    return t;
}

} // namespace

TitlePropertiesDialog::TitlePropertiesDialog(const ProjectTitle& title, const SourceTracks& source, QWidget* parent)
    : QDialog(parent), m_title(title), m_source(source) {
    setWindowTitle(QStringLiteral("Title Properties"));
    auto* layout = new QVBoxLayout(this);
    // The file name is HTML-escaped because the label shows it as rich text.
    layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(QFileInfo(title.source).fileName().toHtmlEscaped())));

    auto* subtitleBox = new QGroupBox(QStringLiteral("Subtitles (off on the player unless forced or shown)"));
    auto* subtitleLayout = new QVBoxLayout(subtitleBox);
    m_subtitles = Table({QStringLiteral("Subtitles"), QStringLiteral("Language"), QStringLiteral("Forced"), QStringLiteral("Shown")});
    m_subtitles->horizontalHeader()->setSectionResizeMode(SubSource, QHeaderView::Stretch);
    m_subtitles->horizontalHeader()->setSectionResizeMode(SubLanguage, QHeaderView::ResizeToContents);
    subtitleLayout->addWidget(m_subtitles);
    auto* subtitleButtons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("&Add..."));
    auto* remove = new QPushButton(QStringLiteral("&Remove"));
    subtitleButtons->addWidget(add);
    subtitleButtons->addWidget(remove);
    subtitleButtons->addStretch();
    subtitleLayout->addLayout(subtitleButtons);
    layout->addWidget(subtitleBox);
    connect(add, &QPushButton::clicked, this, [this] {
        // The file dialog opens in the folder of the title's source. Cancelling it returns an
        // empty name, which adds nothing.
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Add Subtitles"), QFileInfo(m_title.source).path(),
                                                          QStringLiteral("Subtitles (*.srt *.ass *.ssa *.vtt);;All files (*)"));
        if (!file.isEmpty())
            AddSubtitleFile(file);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // With no row selected, currentRow is -1 and nothing is removed.
        if (m_subtitles->currentRow() >= 0)
            m_subtitles->removeRow(m_subtitles->currentRow());
    });

    auto* audioBox = new QGroupBox(QStringLiteral("Audio tracks (the first kept one plays first)"));
    auto* audioLayout = new QVBoxLayout(audioBox);
    m_audio = Table({QStringLiteral("Keep"), QStringLiteral("Audio stream"), QStringLiteral("Language")});
    m_audio->horizontalHeader()->setSectionResizeMode(AudioStream, QHeaderView::Stretch);
    m_audio->horizontalHeader()->setSectionResizeMode(AudioLanguage, QHeaderView::ResizeToContents);
    audioLayout->addWidget(m_audio);
    auto* audioButtons = new QHBoxLayout;
    auto* up = new QPushButton(QStringLiteral("Move &Up"));
    auto* down = new QPushButton(QStringLiteral("Move &Down"));
    audioButtons->addWidget(up);
    audioButtons->addWidget(down);
    audioButtons->addStretch();
    audioLayout->addLayout(audioButtons);
    layout->addWidget(audioBox);
    connect(up, &QPushButton::clicked, this, [this] { MoveAudio(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveAudio(1); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The rows are added only after both tables exist, because each Add*Row writes into its table.
    for (const ProjectSubtitle& s : title.subtitles)
        AddSubtitleRow(s);
    for (const ProjectAudio& a : title.audio)
        AddAudioRow(a);
    // A title without audio tracks leaves the audio table empty and disabled.
    if (title.audio.isEmpty())
        m_audio->setEnabled(false);
    resize(620, 520);
}

void TitlePropertiesDialog::AddSubtitleFile(const QString& path) {
    ProjectSubtitle s;
    // The path is stored as an absolute path, and its language is taken from the file name.
    s.file = QFileInfo(path).absoluteFilePath();
    s.language = LanguageFromSubtitleName(path);
    AddSubtitleRow(s);
}

void TitlePropertiesDialog::AddSubtitleRow(const ProjectSubtitle& s) {
    const int row = m_subtitles->rowCount();
    m_subtitles->insertRow(row);
    // A row with no file is one of the source's own streams and is labelled by its stream number.
    QString text = s.file.isEmpty() ? QStringLiteral("Subtitle stream %1 of the video").arg(s.sourceStream) : QFileInfo(s.file).fileName();
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(s.file);
    // The file and stream number are stored as a string list and split back apart in Result. The
    // item is selectable but not editable.
    item->setData(kRole, QVariant::fromValue(QStringList{s.file, QString::number(s.sourceStream)}));
    m_subtitles->setItem(row, SubSource, item);
    m_subtitles->setCellWidget(row, SubLanguage, LanguageBox(s.language));
    m_subtitles->setItem(row, SubForced, CheckItem(s.forced));
    m_subtitles->setItem(row, SubShown, CheckItem(s.showByDefault));
}

void TitlePropertiesDialog::AddAudioRow(const ProjectAudio& a) {
    const int row = m_audio->rowCount();
    m_audio->insertRow(row);
    SourceStream stream;
    stream.index = a.sourceStream;
    // When the source has no stream with this index, the row uses a stream that carries only the
    // index.
    for (const SourceStream& s : m_source.audio)
        if (s.index == a.sourceStream)
            stream = s;
    // The Keep box can be changed only when the matching stream is usable.
    m_audio->setItem(row, AudioKeep, CheckItem(a.keep, stream.usable));
    auto* item = new QTableWidgetItem(StreamLabel(stream));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setData(kRole, a.sourceStream);
    m_audio->setItem(row, AudioStream, item);
    m_audio->setCellWidget(row, AudioLanguage, LanguageBox(a.language));
}

void TitlePropertiesDialog::MoveAudio(int by) {
    // At an edge the move does nothing. For example, row 0 moved up gives to = -1 and returns.
    const int row = m_audio->currentRow(), to = row + by;
    if (row < 0 || to < 0 || to >= m_audio->rowCount())
        return;
    // The current table state, including unsaved language and Keep edits, is read before the rows
    // are rebuilt in their new order.
    const ProjectTitle now = Result();
    QList<ProjectAudio> audio = now.audio;
    audio.move(row, to);
    m_audio->setRowCount(0);
    for (const ProjectAudio& a : audio)
        AddAudioRow(a);
    // The selection follows the moved row, so repeated clicks keep moving the same track.
    m_audio->setCurrentCell(to, AudioStream);
}

ProjectTitle TitlePropertiesDialog::Result() const {
    // Starting from the original title keeps every field that the tables do not edit.
    ProjectTitle t = m_title;
    t.subtitles.clear();
    for (int r = 0; r < m_subtitles->rowCount(); ++r) {
        // QStringList::value returns an empty string when an index is missing, which gives an
        // empty file and stream 0.
        const QStringList key = m_subtitles->item(r, SubSource)->data(kRole).toStringList();
        ProjectSubtitle s;
        s.file = key.value(0);
        s.sourceStream = key.value(1).toInt();
        // The static_cast depends on the language cell always holding the QComboBox set by
        // LanguageBox.
        s.language = static_cast<QComboBox*>(m_subtitles->cellWidget(r, SubLanguage))->currentData().toString();
        s.forced = m_subtitles->item(r, SubForced)->checkState() == Qt::Checked;
        s.showByDefault = m_subtitles->item(r, SubShown)->checkState() == Qt::Checked;
        t.subtitles << s;
    }
    t.audio.clear();
    // Table order becomes the order of the audio list, so the first row is the first track.
    for (int r = 0; r < m_audio->rowCount(); ++r)
        t.audio << ProjectAudio{m_audio->item(r, AudioStream)->data(kRole).toInt(),
                                static_cast<QComboBox*>(m_audio->cellWidget(r, AudioLanguage))->currentData().toString(),
                                m_audio->item(r, AudioKeep)->checkState() == Qt::Checked};
    // Result always clears autoSubtitles, whatever the incoming title held.
    t.autoSubtitles = false;
    return t;
}
