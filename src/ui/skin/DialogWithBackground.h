#pragma once
// The skin of the main window: one background per tab (the top band above the tab's
// body), the window shape cut from the backgrounds' mask colour, dragging by the top
// band, the system menu on a right click there, and the per-tab placement of every
// registered control.
#include "ui/skin/BorderlessDialog.h"
#include "ui/skin/SkinLayout.h"

#include <QPixmap>
#include <QPointer>

#include <array>
#include <map>

class CPngButton;
class QMenu;

class CDialogWithBackground : public BorderlessDialog {
    Q_OBJECT
public:
    explicit CDialogWithBackground(QWidget* parent = nullptr);
    ~CDialogWithBackground() override;

    // Places `control` on each tab at its rectangle (a null rectangle hides it there).
    void AddSkinControl(QWidget* control, int controlId, const std::array<QRect, skin::kTabCount>& rects);
    // Same, with the rectangles of the skin layout for that control number.
    void AddSkinControl(QWidget* control, int controlId);
    QWidget* SkinControl(int controlId) const;
    // The skinned buttons created at initialisation (tab selectors, format radio
    // buttons and labels, Add/Remove File, Settings, Select Folder, Convert, Clone,
    // Extract, Stop, Help, Play, preview Stop, Close, Minimize).
    CPngButton* SkinButton(int controlId) const;

    // Lays the window out for `tab`: moves, shows or hides every registered control,
    // draws the tab's selector pressed, and repaints. While busy the tab's action
    // button gives its place to Stop; while idle Stop is hidden.
    void LayoutTab(int tab, bool busy);
    int CurrentTab() const { return m_tab; }
    bool IsBusyLayout() const { return m_busy; }
    // Enables or disables the controls a job locks: Add File, Advanced, Settings, the
    // preview's Play and Stop, Remove File, Select Folder, the format radio buttons and
    // labels, both sliders, the file list, the tab selectors and the drive lists. Help,
    // Stop, Close and Minimize stay enabled.
    void EnableSkinControls(bool enable);
    // Draws the radio button of `format` selected and the others not.
    void SetSelectedFormat(int format);

    const QPixmap& Background(int tab) const { return m_backgrounds[size_t(tab)]; }
    // The system menu shown on a right click in the top band.
    QMenu* SystemMenu() const { return m_systemMenu; }

signals:
    // The system menu's About item was chosen.
    void AboutRequested();
    // The Close button or the system menu's Close item was chosen (the window just
    // closes when nobody listens).
    void CloseRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void OnDragBandRightClick(const QPoint& globalPos) override;

private:
    void OrderFocusByPosition();
    void InitSkin();
    void CreateSkinButtons();
    void BuildSystemMenu();

    std::array<QPixmap, skin::kTabCount> m_backgrounds;
    struct Placed {
        QPointer<QWidget> widget;
        std::array<QRect, skin::kTabCount> rects;
    };
    std::map<int, Placed> m_controls;
    int m_tab = skin::TabConvert;
    bool m_busy = false;
    QMenu* m_systemMenu = nullptr;
};
