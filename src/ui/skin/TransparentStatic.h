#pragma once
// A text label without a background of its own: the parent's picture shows through.
// A text too long for the label is shortened with an ellipsis (the whole text is then
// its tool tip) or, when wrapping is on, broken into lines.
#include <QColor>
#include <QWidget>

class CTransparentStatic : public QWidget {
    Q_OBJECT
public:
    explicit CTransparentStatic(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    void SetTextColor(const QColor& color);
    void SetAlignment(Qt::Alignment alignment);
    void SetElideMode(Qt::TextElideMode mode);
    // Wraps at word boundaries, and anywhere inside a word too long for a line (paths).
    void SetWordWrap(bool wrap);
    // The text as drawn on one line (elided when it does not fit).
    QString DisplayedText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateToolTip();

    QString m_text;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::TextElideMode m_elide = Qt::ElideRight;
    bool m_wrap = false;
};
