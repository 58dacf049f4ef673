#pragma once
// The program's About box.
#include "ui/skin/SkinDialog.h"

class CAboutDlg : public CSkinDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    // The lines shown, top to bottom.
    QStringList Lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
