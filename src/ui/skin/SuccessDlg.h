#pragma once
// Tells the user that one file was converted; offers to play it or to show it in its
// folder.
#include "ui/skin/SkinDialog.h"

class CTransparentStatic;

class CSuccessDlg : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr int kTextId = 1047;
    static constexpr int kPlayId = 1040;
    static constexpr int kFolderId = 1046;

    explicit CSuccessDlg(const QString& path, QWidget* parent = nullptr);

    QString Path() const { return m_path; }
    // The message: the path in double quotes followed by " created successfully.".
    QString Text() const;
    static QString SuccessText(const QString& path);

public slots:
    // Opens the file with the desktop's default player.
    void OnPlay();
    // Shows the file selected in its folder (nothing for a path without a folder part).
    void OnFolder();

    // The last message about the desktop failing to open the file or folder.
    QString LastFailure() const { return m_lastFailure; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnInitDialog();
    // A skinned message over this dialog naming what could not be opened.
    void ShowDesktopFailure(const QString& message);

    QString m_path;
    CTransparentStatic* m_text = nullptr;
    QString m_lastFailure;
};
