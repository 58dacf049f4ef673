#pragma once
// A button drawn from pictures: normal, hover, pressed and disabled. A button can be
// held "selected" (a tab selector of the tab shown, a chosen radio button), which draws
// it pressed.
#include "ui/skin/HoverButton.h"
#include "ui/skin/Skin.h"

class CPngButton : public CHoverButton {
    Q_OBJECT
public:
    CPngButton(int controlId, const skin::ButtonPictures& pictures, QWidget* parent = nullptr);

    int ControlId() const { return m_controlId; }
    void SetPictures(const skin::ButtonPictures& pictures);
    const skin::ButtonPictures& Pictures() const { return m_pictures; }

    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }

    enum class Face { Normal, Hover, Pressed, Disabled, SelectedDisabled };
    // The picture drawn now.
    Face CurrentFace() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_controlId;
    skin::ButtonPictures m_pictures;
    bool m_selected = false;
};
