#pragma once
// The preview picture area: shows the last picture given to it, scaled to fit with its
// aspect kept on black; while it has none it is see-through, so the skin's empty
// screen shows.
#include <QImage>
#include <QWidget>

class CPreviewScreen : public QWidget {
    Q_OBJECT
public:
    explicit CPreviewScreen(QWidget* parent = nullptr);
    void SetImage(const QImage& image);
    void Clear();
    bool HasImage() const { return !m_image.isNull(); }
    // Where a picture of the given size is drawn inside the area.
    QRect PictureRect(QSize pictureSize) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
