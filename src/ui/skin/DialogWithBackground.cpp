/*
 * Turns the borderless dialog into the skinned main window. At construction it composes one
 * background per tab from a base picture, sizes and shapes the window from the first, creates the
 * picture buttons and builds the system menu. Each control is registered with a rectangle per tab
 * in a map keyed by control number. LayoutTab moves, shows or hides them for the tab and busy
 * state it is given, reorders keyboard focus and repaints. The stored tab and busy state also
 * decide the visibility of controls registered later.
 */
#include "ui/skin/DialogWithBackground.h"

#include <algorithm>

#include "shell/Log.h"
#include "ui/skin/PngButton.h"
#include "ui/skin/Skin.h"

#include <QMenu>
#include <QMetaMethod>
#include <QPainter>

namespace {

bool IsActionButton(int controlId) {
    return controlId == skin::id::Convert || controlId == skin::id::Clone || controlId == skin::id::Extract;
}

// The selector button number of each tab, indexed by the tab's number.
const int kSelectors[skin::kTabCount] = {skin::id::TabConvert, skin::id::TabClone, skin::id::TabExtract};

} // namespace

CDialogWithBackground::CDialogWithBackground(QWidget* parent) : BorderlessDialog(parent) {
    // Runs in the constructor, so buttons, backgrounds and the system menu exist before a derived
    // class's constructor body runs.
    InitSkin();
}

CDialogWithBackground::~CDialogWithBackground() = default;

void CDialogWithBackground::InitSkin() {
    WriteLog(L"CDialogWithBackground::OnInitDialog()");
    const QPixmap base = skin::BasePicture();
    // The top band, by which the window is dragged, is as high as the base picture.
    SetDragBandHeight(skin::LogicalSize(base).height());
    for (int tab = 0; tab < skin::kTabCount; ++tab)
        m_backgrounds[size_t(tab)] = skin::ComposeBackground(base, skin::TabPicture(tab));
    // The window's size, and its shape below, come from tab 0's background only; LayoutTab does
    // not reshape the window.
    setFixedSize(skin::LogicalSize(m_backgrounds[0]));
    setWindowTitle(QStringLiteral("TrovikSoft Video Converter Pro"));
    setWindowIcon(skin::ProgramIcon());

    WriteLog(L"CDialogWithBackground::OnInitDialog() - skin buttons");
    CreateSkinButtons();
    ShapeFromPicture(m_backgrounds[0].toImage(), skin::color::kMask);
    BuildSystemMenu();
}

void CDialogWithBackground::CreateSkinButtons() {
    for (const skin::SkinPlacement& placement : skin::SkinPlacements()) {
        const skin::ButtonPictures pictures = skin::ButtonPicturesFor(placement.id);
        if (pictures.normal.isNull())
            continue; // not a skinned button: lists, sliders, labels, ...
        auto* button = new CPngButton(placement.id, pictures, this);
        button->setObjectName(QStringLiteral("skin%1").arg(placement.id));
        button->setAccessibleName(skin::ControlName(placement.id));
        // Every id from LabelAvi to LabelSvcd counts as a format label.
        if (placement.id >= skin::id::LabelAvi && placement.id <= skin::id::LabelSvcd)
            button->setFocusPolicy(Qt::NoFocus); // the format names beside the radio buttons do nothing
        AddSkinControl(button, placement.id, placement.rects);
    }
    if (CPngButton* close = SkinButton(skin::id::Close)) {
        close->setToolTip(QStringLiteral("Close"));
        connect(close, &QAbstractButton::clicked, this, [this] {
            // The check is made at each click, so a listener connected later still takes over from
            // reject().
            if (isSignalConnected(QMetaMethod::fromSignal(&CDialogWithBackground::CloseRequested)))
                emit CloseRequested();
            else
                reject();
        });
    }
    if (CPngButton* minimize = SkinButton(skin::id::Minimize)) {
        minimize->setToolTip(QStringLiteral("Minimize"));
        connect(minimize, &QAbstractButton::clicked, this, [this] { showMinimized(); });
    }
}

void CDialogWithBackground::BuildSystemMenu() {
    m_systemMenu = new QMenu(this);
    m_systemMenu->addAction(QStringLiteral("Mi&nimize"), this, [this] { showMinimized(); });
    m_systemMenu->addAction(QStringLiteral("&Close"), this, [this] {
        if (isSignalConnected(QMetaMethod::fromSignal(&CDialogWithBackground::CloseRequested)))
            emit CloseRequested();
        else
            reject();
    });
    m_systemMenu->addSeparator();
    m_systemMenu->addAction(QStringLiteral("&About TrovikSoft Video Converter..."), this,
                            [this] { emit AboutRequested(); });
}

void CDialogWithBackground::AddSkinControl(QWidget* control, int controlId,
                                           const std::array<QRect, skin::kTabCount>& rects) {
    if (!control)
        return;
    // A control owned by another widget is moved into this dialog so that it shows inside the
    // window.
    if (control->parentWidget() != this)
        control->setParent(this);
    // Registering an id again replaces its entry; the earlier widget is then no longer laid out by
    // LayoutTab.
    m_controls[controlId] = Placed{control, rects};
    const QRect r = rects[size_t(m_tab)];
    if (!r.isNull())
        control->setGeometry(r);
    // Visibility follows the stored tab and busy state, as LayoutTab would set it; for example,
    // Stop added while idle stays hidden.
    control->setVisible(!r.isNull() && (controlId != skin::id::Stop || m_busy) &&
                        !(IsActionButton(controlId) && m_busy));
}

void CDialogWithBackground::AddSkinControl(QWidget* control, int controlId) {
    std::array<QRect, skin::kTabCount> rects;
    for (int tab = 0; tab < skin::kTabCount; ++tab)
        rects[size_t(tab)] = skin::SkinRect(controlId, tab);
    AddSkinControl(control, controlId, rects);
}

QWidget* CDialogWithBackground::SkinControl(int controlId) const {
    const auto it = m_controls.find(controlId);
    // The QPointer reads null once the widget is deleted, so a deleted control is reported as
    // missing.
    return it == m_controls.end() ? nullptr : it->second.widget.data();
}

CPngButton* CDialogWithBackground::SkinButton(int controlId) const {
    // Null when the id is unknown or its control is not a CPngButton.
    return qobject_cast<CPngButton*>(SkinControl(controlId));
}

void CDialogWithBackground::LayoutTab(int tab, bool busy) {
    // An out-of-range tab is ignored and leaves the layout and the stored state unchanged.
    if (tab < 0 || tab >= skin::kTabCount)
        return;
    WriteLog(L"CDialogWithBackground::LayoutTab - %d", tab);
    m_tab = tab;
    m_busy = busy;
    // Painting is held off while controls move, so no half-laid-out frame is drawn.
    setUpdatesEnabled(false);
    for (auto& [controlId, placed] : m_controls) {
        if (!placed.widget)
            continue;
        const QRect r = placed.rects[size_t(tab)];
        bool visible = !r.isNull();
        // For example, busy on the Convert tab: Stop appears at its rectangle and Convert is
        // hidden; when idle, the reverse.
        if (controlId == skin::id::Stop)
            visible = visible && busy;
        else if (IsActionButton(controlId))
            visible = visible && !busy;
        // A hidden control keeps its previous geometry.
        if (visible)
            placed.widget->setGeometry(r);
        placed.widget->setVisible(visible);
    }
    for (int t = 0; t < skin::kTabCount; ++t)
        if (CPngButton* selector = SkinButton(kSelectors[t]))
            selector->SetSelected(t == tab);
    // Done after the moves, because the focus order is sorted by the controls' new geometry.
    OrderFocusByPosition();
    setUpdatesEnabled(true);
    update();
}

// Tab goes through the controls of the tab shown as they read: by rows from the top,
// each row from the left (controls whose tops lie in the same 24-pixel band are one row).
void CDialogWithBackground::OrderFocusByPosition() {
    std::vector<QWidget*> order;
    for (auto& [controlId, placed] : m_controls) {
        QWidget* w = placed.widget;
        // Only controls that take Tab focus and have a rectangle on the current tab are ordered;
        // one hidden by the busy state still counts.
        if (w && (w->focusPolicy() & Qt::TabFocus) && !placed.rects[size_t(m_tab)].isNull())
            order.push_back(w);
    }
    constexpr int kRow = 24;
    // The stable sort keeps map order, by control number, for controls at the same row and left
    // edge.
    std::stable_sort(order.begin(), order.end(), [](const QWidget* a, const QWidget* b) {
        const QRect ra = a->geometry(), rb = b->geometry();
        // Rows are cut by integer division, so tops 30 and 45 share row 1, while tops 47 and 49
        // fall in rows 1 and 2.
        if (ra.top() / kRow != rb.top() / kRow)
            return ra.top() / kRow < rb.top() / kRow;
        return ra.left() < rb.left();
    });
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void CDialogWithBackground::EnableSkinControls(bool enable) {
    WriteLog(L"CDialogWithBackground::EnableSkinControls - %d", enable ? 1 : 0);
    using namespace skin::id;
    static const int locked[] = {AddFile,
                                 Advanced,
                                 Settings,
                                 Play,
                                 PreviewStop,
                                 RemoveFile,
                                 SelectFolder,
                                 QualitySlider,
                                 PreviewSlider,
                                 FilesList,
                                 TabConvert,
                                 TabClone,
                                 TabExtract,
                                 CloneSourceDrives,
                                 ExtractSourceDrives,
                                 ExtractTitleChoice,
                                 CloneTargetDrives};
    for (int controlId : locked)
        if (QWidget* w = SkinControl(controlId))
            w->setEnabled(enable);
    // Seven formats, each with a radio button and a label.
    for (int f = 0; f < 7; ++f)
        for (int controlId : {skin::FormatRadioId(f), skin::FormatLabelId(f)})
            if (QWidget* w = SkinControl(controlId))
                w->setEnabled(enable);
    update();
}

void CDialogWithBackground::SetSelectedFormat(int format) {
    // A format outside 0 to 6 leaves every radio button unselected.
    for (int f = 0; f < 7; ++f)
        if (CPngButton* radio = SkinButton(skin::FormatRadioId(f)))
            radio->SetSelected(f == format);
}

void CDialogWithBackground::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_backgrounds[size_t(m_tab)]);
}

void CDialogWithBackground::OnDragBandRightClick(const QPoint& globalPos) {
    WriteLog(L"CDialogWithBackground::OnRButtonUp - system menu");
    // The menu built at construction opens at the release point.
    m_systemMenu->popup(globalPos);
}
