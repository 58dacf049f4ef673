// The window's disc project: saved, reopened with its name in the title, and unsaved
// changes asked about before Escape or another project would drop them.
#include "ui/ModelTestSupport.h"

#include "support/TestEnv.h"
#include "ui/skin/ListBoxCH.h"
#include "ui/skin/Screenshot.h"
#include "ui/skin/TaskbarProgress.h"
#include "ui/view/MainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QFileDialog>
#include <QTimer>

#include <optional>

namespace {

// Answers the window's three file dialogs with whatever the test put in these fields, so no dialog
// opens.
struct ProjectWindow : CMainWindow {
    using CMainWindow::CMainWindow;
    using CMainWindow::reject; // Escape
    QStringList filesToAdd;
    QString toOpen, toSave;
    QStringList ChooseFilesToAdd() override { return filesToAdd; }
    QString ChooseProjectToOpen() override { return toOpen; }
    QString ChooseProjectToSave() override { return toSave; }
};

// Builds the model and window in the order the test needs. The model is given a settings file in a
// scratch folder, defaults are set and then loaded, and the window is built on the model.
struct Window {
    TestPrompt prompt;
    CTrovikVideoConverter1Dlg model;
    // std::optional lets the window be constructed after the model's settings are loaded, by
    // emplace in the constructor.
    std::optional<ProjectWindow> window;
    explicit Window(const QString& out)
        : model(prompt, testenv::ScratchDir(QStringLiteral("settings")) + QStringLiteral("/settings.conf")) {
        model.SetDefaultSettings();
        model.LoadSettings();
        // The taskbar progress gets a QDBusConnection looked up under a name, so the window uses
        // no session bus.
        window.emplace(model, std::make_unique<Win7TaskbarProgress>(QDBusConnection(QStringLiteral("trovik-no-bus"))));
        model.OnInitDialog();
        model.OnOutputFolder(out);
        window->show();
        // Lets the shown window process its pending events before the test starts.
        QApplication::processEvents();
    }
};

} // namespace

TEST(ProjectWindow, SavedReopenedAndAskedBeforeChangesAreLost) {
    // The clips and the project file live in the same scratch folder, which is also the output
    // folder of both windows.
    const QString folder = testenv::ScratchDir(QStringLiteral("holiday"));
    QStringList clips;
    for (const char* name : {"beach.mp4", "harbour.mp4"}) {
        clips << folder + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(QFile::copy(testenv::ClipMp4(), clips.last()));
    }
    const QString file = folder + QStringLiteral("/Holiday.tdvd");
    {
        Window w(folder);
        EXPECT_EQ(w.window->windowTitle(), QStringLiteral("TrovikSoft Video Converter Pro"));
        w.window->filesToAdd = clips;
        w.window->OnButtonBrowseSource();
        EXPECT_TRUE(w.model.IsProjectModified());
        EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Untitled* - TrovikSoft Video Converter Pro"));
        w.window->toSave = file;
        // With a project that was never saved, Save takes the name from toSave and returns true
        // once written.
        ASSERT_TRUE(w.window->OnSaveProject()); // never saved: Save asks for a name
        EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Holiday - TrovikSoft Video Converter Pro"));

        // A change, then Escape: asked; Cancel keeps the window and its list.
        w.model.OnSelchangeFileslist(1);
        // Selects row 1 and removes it, leaving one clip, so the project counts as modified again.
        w.model.OnButtonRemoveFile();
        EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Holiday* - TrovikSoft Video Converter Pro"));
        // Extra is the third answer, taken as Cancel here. The window stays open with one file.
        w.prompt.answers = {PromptAnswer::Extra};
        w.window->reject();
        ASSERT_EQ(w.prompt.messages.size(), 1u);
        EXPECT_EQ(w.prompt.messages[0].text, QStringLiteral("Save the changes to Holiday?"));
        EXPECT_FALSE(w.window->ExitAccepted());
        EXPECT_EQ(w.model.Files().Count(), 1);
        // Then No: the window closes and the file keeps both titles.
        w.prompt.answers = {PromptAnswer::No};
        // No closes without saving. The file written at the Save step still lists both clips,
        // which the reopen below checks.
        w.window->reject();
        EXPECT_TRUE(w.window->ExitAccepted());
    }

    // A fresh window on the same folder opens the saved project.
    Window w(folder);
    w.window->toOpen = file;
    ASSERT_TRUE(w.window->OnOpenProject());
    // The paths come back in the order they were added.
    EXPECT_EQ(w.model.Files().Paths(), clips);
    EXPECT_EQ(w.window->Controls().files->GetCount(), 2);
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Holiday - TrovikSoft Video Converter Pro"));
    EXPECT_FALSE(w.model.IsProjectModified());
    SaveScreenshot(&*w.window, QStringLiteral("i31-window-project"));

    // The Open Project dialog as the window shows it.
    if (!ScreenshotFolder().isEmpty()) {
        // Built and shown only when a screenshot folder is set. DontUseNativeDialog makes Qt draw
        // the dialog itself, so it can be grabbed.
        QFileDialog dialog(&*w.window, QStringLiteral("Open Project"), folder,
                           QStringLiteral("Disc projects (*.tdvd);;All files (*)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(&dialog, QStringLiteral("i31-open-project-dialog")));
    }

    // A file that is no project is refused and the list stays.
    const QString junk = folder + QStringLiteral("/notes.tdvd");
    // Has the project extension but not project contents.
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("shopping list");
    f.close();
    w.window->toOpen = junk;
    // The failed open keeps the two clips and reports the problem in the last prompt message.
    EXPECT_FALSE(w.window->OnOpenProject());
    EXPECT_EQ(w.model.Files().Count(), 2);
    EXPECT_TRUE(w.prompt.messages.back().text.contains(QStringLiteral("damaged or not a project")))
        << w.prompt.messages.back().text.toStdString();
}
