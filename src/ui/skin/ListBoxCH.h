#pragma once
// An owner-drawn list of item records (input files, optical drives): 20-pixel rows,
// white background, the selected row framed in black on the selection colour, and an
// icon column for items that carry user data. Item texts are held whole, whatever
// their length.
#include <QListWidget>
#include <QVariant>

#include <vector>

struct CListBoxCHItem {
    quint16 kind = 0;   // given when added: 32 for input files
    QString text;       // the drawn text (a path, a drive description)
    QVariant userData;  // when valid, the item gets an icon column (a QIcon/QPixmap or a kind icon)
    QString secondText; // drive lists: the file system or volume label
    QString thirdText;
};

class CListBoxCH : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 20;
    static constexpr int kIconColumn = 23;
    static constexpr int kTextInset = 2;
    static constexpr int kInputFileKind = 32;

    explicit CListBoxCH(QWidget* parent = nullptr);
    ~CListBoxCH() override;

    // Appends an item; returns its index.
    int AddItem(quint16 kind, const QString& text, const QVariant& userData = QVariant(),
                const QString& secondText = QString(), const QString& thirdText = QString());
    // Removes item i (nothing for an index outside the list); the selection follows.
    void DeleteItem(int index);
    // Frees all item records and empties the list.
    void ResetContent();
    int GetCount() const { return int(m_items.size()); }

    // Selects item i (-1: none), repaints and reports the selection.
    void SetSelection(int index);
    int GetSelection() const { return m_selection; }

    // The texts of item i; empty for an index outside the list.
    QString GetItemText(int index) const;
    QString GetItemSecondText(int index) const;
    QString GetItemThirdText(int index) const;
    const CListBoxCHItem* GetItem(int index) const;

    // The text drawn in the middle of the list while it has no items (how to fill it).
    void SetEmptyHint(const QString& text);
    QString EmptyHint() const { return m_emptyHint; }
    // Marks the list as the target of a drag in progress (a tinted, framed area).
    void SetDropHighlight(bool on);
    bool DropHighlight() const { return m_dropHighlight; }

signals:
    // The selection changed, by the user or by SetSelection.
    void SelectionChanged(int index);

protected:
    // The keyboard focus mark (see paintEvent).
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnCurrentRowChanged(int row);

    std::vector<CListBoxCHItem> m_items;
    int m_selection = -1;
    bool m_settingSelection = false;
    QString m_emptyHint;
    bool m_dropHighlight = false;
};
