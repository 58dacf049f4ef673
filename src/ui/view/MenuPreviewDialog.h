#pragma once
// The DVD menu dialog: the menu's choices (heading, theme, background picture, music, Play
// all, what follows a title, each title's label) beside a preview of the menu's pages as the
// disc will show them, drawn by the disc's own painter and redrawn as the choices change.
// Nothing is encoded. OK hands the choices back (Choices()); the caller keeps them.
//
// Thread contract: the GUI thread.
#include "disc/DvdMenuPrepare.h"

#include <QDialog>
#include <QImage>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

class CMenuPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `entries` are the titles' files (their names are the labels unless `choices` has own
    // ones); `pal` the disc's TV system.
    CMenuPreviewDialog(const QStringList& entries, const DvdMenuChoices& choices, bool pal, QWidget* parent = nullptr);

    DvdMenuChoices Choices() const;
    // The pages as last drawn, and the one shown (0-based).
    const std::vector<QImage>& Pages() const { return m_pages; }
    int ShownPage() const { return m_page; }
    // What is wrong with the choices as they stand (empty when nothing), as shown under the
    // preview.
    QString Problem() const { return m_problem; }

    // The controls, for the window's tests.
    QLineEdit* HeadingEdit() const { return m_heading; }
    QComboBox* ThemeBox() const { return m_theme; }
    QLineEdit* BackgroundEdit() const { return m_background; }
    QListWidget* LabelList() const { return m_labels; }
    // Draws the preview now (it is otherwise redrawn a moment after the last change).
    void Redraw();

private:
    void ScheduleRedraw();
    void ShowPage(int page);
    QStringList Labels() const;

    QStringList m_entries;
    bool m_pal = true;
    bool m_wide = false;
    QLineEdit* m_heading = nullptr;
    QComboBox* m_theme = nullptr;
    QLineEdit* m_background = nullptr;
    QLineEdit* m_music = nullptr;
    QCheckBox* m_playAll = nullptr;
    QComboBox* m_afterTitle = nullptr;
    QListWidget* m_labels = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_pageText = nullptr;
    QLabel* m_problemText = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QTimer* m_redraw = nullptr;
    std::vector<QImage> m_pages;
    int m_page = 0;
    QString m_problem;
};
