/*
 * Draws a single-selection list whose rows come from a vector of item records kept beside the
 * QListWidget items, one record per row at the same index. The delegate paints each row from its
 * record, not from the widget item, and frames the row held in m_selection. The class tracks the
 * selection index itself: SetSelection and DeleteItem change the current row with
 * m_settingSelection set, so OnCurrentRowChanged ignores the echo, while user clicks and keys
 * reach OnCurrentRowChanged and report SelectionChanged. paintEvent then adds the drop tint, the
 * empty hint and the focus mark over the rows.
 */
#include "ui/skin/ListBoxCH.h"

#include "shell/Log.h"
#include "ui/skin/Skin.h"

#include <QIcon>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

class ListBoxCHDelegate : public QStyledItemDelegate {
public:
    explicit ListBoxCHDelegate(CListBoxCH* list) : QStyledItemDelegate(list), m_list(list) {}

    // Every row has the same height whatever its record, matching setUniformItemSizes in the
    // constructor.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), CListBoxCH::kItemHeight);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const CListBoxCHItem* item = m_list->GetItem(index.row());
        if (!item)
            return; // nothing is drawn while the list has no records
        const QRect r = option.rect;
        // The selection comes from the list's own index rather than from the option's state, so
        // the drawn frame matches GetSelection.
        const bool selected = index.row() == m_list->GetSelection();
        p->save();
        if (selected) {
            p->fillRect(r, skin::color::kSelection);
            p->setPen(QPen(Qt::black, 1));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(0, 0, -1, -1));
        } else {
            p->fillRect(r, Qt::white);
        }
        int left = r.left() + CListBoxCH::kTextInset;
        if (item->userData.isValid()) {
            // The 16-pixel icon is centred in the 23-pixel column: (23 - 16) / 2 = 3 pixels from
            // the left, and (20 - 16) / 2 = 2 from the top of a 20-pixel row.
            const QRect iconRect(r.left() + (CListBoxCH::kIconColumn - 16) / 2,
                                 r.top() + (r.height() - 16) / 2, 16, 16);
            QPixmap icon;
            // A QIcon is tried first, then a QPixmap; any other valid user data gets the icon of
            // the item's kind.
            if (item->userData.canConvert<QIcon>() && !item->userData.value<QIcon>().isNull())
                icon = item->userData.value<QIcon>().pixmap(16, 16);
            else if (item->userData.canConvert<QPixmap>() && !item->userData.value<QPixmap>().isNull())
                icon = item->userData.value<QPixmap>();
            else
                icon = skin::ListIcon(item->kind, 16);
            p->drawPixmap(iconRect, icon);
            // With an icon the text starts after the 23-pixel column instead of the 2-pixel inset.
            left = r.left() + CListBoxCH::kIconColumn;
        }
        p->setFont(m_list->font());
        p->setPen(m_list->isEnabled() ? QColor(Qt::black) : QColor(110, 118, 132));
        QRect textRect(left, r.top(), r.right() - left - CListBoxCH::kTextInset, r.height());
        if (!item->secondText.isEmpty()) {
            // Drive lists: the second text (a duration) in a right-aligned column of its own.
            const int width = p->fontMetrics().horizontalAdvance(item->secondText) + 4 * CListBoxCH::kTextInset;
            const QRect secondRect(textRect.right() - width, r.top(), width, r.height());
            p->drawText(secondRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, item->secondText);
            textRect.setRight(secondRect.left() - 1);
        }
        // Elided in the middle so both the start and the end of a long path stay visible; the
        // record keeps the whole text.
        const QString shown = p->fontMetrics().elidedText(item->text, Qt::ElideMiddle, textRect.width());
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        p->restore();
    }

private:
    CListBoxCH* m_list;
};

} // namespace

CListBoxCH::CListBoxCH(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new ListBoxCHDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFont(skin::SkinFont(13));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    // A 12-pixel vertical bar whose arrow buttons have zero height.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: #e9edf3; width: 12px; margin: 0; border-left: 1px solid #d3dae6; }"
        "QScrollBar::handle:vertical { background: #a9b6cd; min-height: 24px; border-radius: 4px; margin: "
        "2px; }"
        "QScrollBar::handle:vertical:hover { background: #8799b9; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    // User clicks and keys arrive here; row changes made by this class are filtered out by
    // m_settingSelection.
    connect(this, &QListWidget::currentRowChanged, this, &CListBoxCH::OnCurrentRowChanged);
}

CListBoxCH::~CListBoxCH() = default;

int CListBoxCH::AddItem(quint16 kind, const QString& text, const QVariant& userData,
                        const QString& secondText, const QString& thirdText) {
    // Records and widget rows are appended together so index i names the same item in both;
    // push_back can reallocate, so earlier pointers from GetItem may no longer be valid.
    m_items.push_back(CListBoxCHItem{kind, text, userData, secondText, thirdText});
    auto* entry = new QListWidgetItem(text);
    // The tooltip shows the whole text where the drawn one is elided.
    entry->setToolTip(text);
    entry->setSizeHint(QSize(0, kItemHeight));
    addItem(entry);
    return int(m_items.size()) - 1;
}

void CListBoxCH::DeleteItem(int index) {
    if (index < 0 || index >= GetCount())
        return;
    const int before = m_selection;
    // Example: with row 3 selected, deleting row 1 gives 2, deleting row 3 gives -1 (no
    // selection), and deleting row 5 leaves 3.
    const int after = before == index ? -1 : before > index ? before - 1 : before;
    // The flag keeps the current-row changes caused by takeItem and setCurrentRow away from
    // OnCurrentRowChanged, which would otherwise report a selection before m_selection is settled.
    m_settingSelection = true;
    m_items.erase(m_items.begin() + index);
    delete takeItem(index);
    setCurrentRow(after);
    // For -1 the widget's own selection is cleared as well, as in SetSelection.
    if (after < 0)
        clearSelection();
    m_settingSelection = false;
    m_selection = after;
    viewport()->update();
    // Fires whenever the index moves, also when the same record merely shifted up (3 becomes 2
    // after deleting row 1).
    if (after != before)
        emit SelectionChanged(after);
}

// No SelectionChanged is emitted here, even when a row was selected.
void CListBoxCH::ResetContent() {
    WriteLog(L"CListBoxCH::ResetContent");
    m_settingSelection = true;
    // clear() runs with the flag set, so its current-row change is not reported.
    clear();
    m_items.clear();
    m_selection = -1;
    m_settingSelection = false;
}

void CListBoxCH::SetSelection(int index) {
    // Any index outside -1..count-1 becomes -1; for example, 7 in a list of 5 clears the
    // selection.
    if (index < -1 || index >= GetCount())
        index = -1;
    m_settingSelection = true;
    if (index < 0) {
        setCurrentRow(-1);
        clearSelection();
    } else {
        setCurrentRow(index);
    }
    m_settingSelection = false;
    m_selection = index;
    viewport()->update();
    // Emitted even when the index is unchanged, unlike in DeleteItem and OnCurrentRowChanged.
    emit SelectionChanged(index);
}

void CListBoxCH::OnCurrentRowChanged(int row) {
    // Skips the echo of this class's own row changes and repeats of the row already held.
    if (m_settingSelection || row == m_selection)
        return;
    m_selection = row;
    viewport()->update();
    emit SelectionChanged(row);
}

const CListBoxCHItem* CListBoxCH::GetItem(int index) const {
    // The pointer points into m_items and holds only until AddItem, DeleteItem or ResetContent
    // changes the vector.
    return index >= 0 && index < GetCount() ? &m_items[size_t(index)] : nullptr;
}

QString CListBoxCH::GetItemText(int index) const {
    const CListBoxCHItem* item = GetItem(index);
    return item ? item->text : QString();
}

QString CListBoxCH::GetItemSecondText(int index) const {
    const CListBoxCHItem* item = GetItem(index);
    return item ? item->secondText : QString();
}

QString CListBoxCH::GetItemThirdText(int index) const {
    const CListBoxCHItem* item = GetItem(index);
    return item ? item->thirdText : QString();
}

void CListBoxCH::SetEmptyHint(const QString& text) {
    m_emptyHint = text;
    // The hint is drawn in paintEvent on the viewport, so the viewport must repaint.
    viewport()->update();
}

void CListBoxCH::SetDropHighlight(bool on) {
    // No repaint when the state is unchanged.
    if (on == m_dropHighlight)
        return;
    m_dropHighlight = on;
    viewport()->update();
}

void CListBoxCH::paintEvent(QPaintEvent* event) {
    // The base class paints the rows first; the drop tint, hint and focus mark go on top.
    QListWidget::paintEvent(event);
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    if (m_dropHighlight) {
        QColor tint = skin::color::kSelection;
        // Alpha 70 of 255 gives a translucent tint over the rows.
        tint.setAlpha(70);
        p.fillRect(area, tint);
        p.setPen(QPen(skin::color::kAccent, 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(area.adjusted(1, 1, -2, -2));
    }
    // The hint shows only while there are no records.
    if (GetCount() == 0 && !m_emptyHint.isEmpty()) {
        p.setFont(font());
        p.setPen(isEnabled() ? QColor(96, 106, 124) : QColor(150, 156, 168));
        p.drawText(area.adjusted(12, 6, -12, -6), Qt::AlignCenter | Qt::TextWordWrap, m_emptyHint);
    }
    if (!hasFocus())
        return;
    // A dotted line inside the selected row (inside its black frame), or a frame around
    // the whole list while no row is selected.
    QListWidgetItem* row = item(GetSelection());
    if (row) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // Inset by 2 so the dotted line lies inside the black frame the delegate draws along the
        // row's edges.
        p.drawRect(visualItemRect(row).adjusted(2, 2, -3, -3));
    } else {
        // item(-1) returns null, so with no selection the whole list gets the focus frame.
        skin::DrawFocusMark(p, viewport()->rect());
    }
}

void CListBoxCH::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    // The focus mark is painted on the viewport, so focus changes must repaint the viewport rather
    // than the widget.
    viewport()->update();
}

void CListBoxCH::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    viewport()->update();
}
