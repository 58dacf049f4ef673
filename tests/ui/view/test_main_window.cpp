// The program's window over the window model: a dropped file converted to AVI, the busy
// presentation, the preview buttons per tab, the DVD tools' placeholders and closing
// while a conversion runs.
#include "ui/ModelTestSupport.h"

#include "engine/BackgroundTaskThread.h"
#include "engine/EncoderLocation.h"
#include "support/DvdFixture.h"
#include "support/TestEnv.h"
#include "ui/skin/ListBoxCH.h"
#include "ui/skin/PngButton.h"
#include "ui/skin/PreviewScreen.h"
#include "ui/skin/Screenshot.h"
#include "ui/skin/TaskbarProgress.h"
#include "ui/skin/TransparentStatic.h"
#include "ui/skin/TrovikProgressBar.h"
#include "ui/view/MainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <optional>

namespace {

using namespace skin::id;

// The window with its file and folder dialogs answered by the test.
struct ScriptedWindow : CMainWindow {
    using CMainWindow::CMainWindow;
    QStringList filesToAdd;
    QString folder;
    QStringList ChooseFilesToAdd() override { return filesToAdd; }
    QString ChooseOutputFolder() override { return folder; }
    QString dvdSource;
    QString ChooseDvdSource(bool) override { return dvdSource; }
};

// The window as the program builds it, with a scripted prompt and no session bus.
struct TestWindow {
    TestPrompt prompt;
    CTrovikVideoConverter1Dlg model;
    std::optional<ScriptedWindow> window;

    explicit TestWindow(const QString& outFolder)
        : model(prompt, testenv::ScratchDir(QStringLiteral("settings")) + QStringLiteral("/settings.conf")) {
        model.SetDefaultSettings();
        model.LoadSettings();
        window.emplace(
            model, std::make_unique<Win7TaskbarProgress>(QDBusConnection(QStringLiteral("trovik-no-bus"))));
        model.InitPlayer();
        model.OnInitDialog();
        model.OnOutputFolder(outFolder);
        window->show();
    }
    bool Shown(int id) const {
        QWidget* w = window->SkinControl(id);
        return w && !w->isHidden();
    }
    bool Enabled(int id) const { return window->SkinControl(id)->isEnabled(); }
    void Click(int id) { window->SkinButton(id)->click(); }
    QString LabelText(int id) const { return window->Controls().Label(id)->Text(); }

    // Drags files over the window and drops them; true when the window took them.
    bool Drop(const QStringList& files) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& f : files)
            urls << QUrl::fromLocalFile(f);
        mime.setUrls(urls);
        const QPointF where(380, 300);
        QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&*window, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&*window, &drop);
        return drop.isAccepted();
    }
};

bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace

TEST(MainWindow, DroppedFileConvertedToAviWithStopShownWhileBusy) {
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    TestWindow w(out);
    EXPECT_EQ(w.LabelText(ConvertFolderLabel), out);
    EXPECT_EQ(w.LabelText(ExtractFolderLabel), out);

    // Only local files are taken; the last dropped file's values show under the list.
    EXPECT_FALSE(w.Drop({}));
    ASSERT_TRUE(w.Drop({testenv::ClipMp4()}));
    ASSERT_EQ(w.window->Controls().files->GetCount(), 1);
    EXPECT_EQ(w.window->Controls().files->GetItemText(0), testenv::ClipMp4());
    EXPECT_EQ(w.LabelText(InfoCodec), QStringLiteral("H264"));
    EXPECT_EQ(w.LabelText(InfoFrameRate), QStringLiteral("25 fps"));
    EXPECT_FALSE(w.LabelText(InfoDuration).isEmpty());

    w.Click(RadioAvi);
    EXPECT_EQ(w.model.OutputFormatIndex(), kFormatAVI);
    for (int f = 0; f < kFormatCount; ++f)
        EXPECT_EQ(w.window->SkinButton(skin::FormatRadioId(f))->IsSelected(), f == kFormatAVI) << f;

    int busyChecks = 0;
    QObject::connect(
        &w.model, &CTrovikVideoConverter1Dlg::controlsEnabledChanged, &w.model, [&](bool enabled) {
            if (enabled)
                return;
            ++busyChecks;
            EXPECT_TRUE(w.Shown(Stop));
            EXPECT_FALSE(w.Shown(Convert));
            for (int id :
                 {TabConvert, TabClone, TabExtract, FilesList, AddFile, RemoveFile, RadioAvi, QualitySlider})
                EXPECT_FALSE(w.Enabled(id)) << id;
            EXPECT_TRUE(w.Enabled(Stop));
            EXPECT_TRUE(w.Enabled(Help));
            EXPECT_FALSE(w.Drop({testenv::ClipMp4()})) << "the list is locked during a job";
        });
    std::vector<int> bars;
    QObject::connect(&w.model, &CTrovikVideoConverter1Dlg::progressChanged, &w.model,
                     [&](int) { bars.push_back(w.window->Controls().progress->GetPos()); });
    ASSERT_TRUE(RunJob(w.model, [&] { w.Click(Convert); }));

    EXPECT_EQ(busyChecks, 1);
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.back(), 100);
    EXPECT_EQ(w.window->Controls().progress->GetPos(), 100);
    EXPECT_EQ(w.prompt.successes, QStringList{out + QStringLiteral("/clip_new.avi")});
    EXPECT_EQ(w.LabelText(Status), QStringLiteral("Ready"));
    EXPECT_EQ(w.window->Controls().files->GetCount(), 1);
    EXPECT_TRUE(w.Shown(Convert));
    EXPECT_FALSE(w.Shown(Stop));
    EXPECT_TRUE(w.Enabled(TabClone));
    EXPECT_TRUE(w.Enabled(FilesList));
}

TEST(MainWindow, PreviewButtonsActOnlyOnTheConvertTabAndDvdToolsRunTheModelsCommands) {
    TestWindow w(testenv::ScratchDir());
    ASSERT_TRUE(w.Drop({testenv::ClipMp4()}));
    w.window->Controls().files->SetSelection(0); // as a click on the row
    EXPECT_EQ(w.model.Files().Selection(), 0);

    // Clone and Extract run the model's commands; without a DVD source they say so.
    w.model.SetExtractSourceProvider([] {
        return dvdtools::ExtractSourceChoice{{}, QStringLiteral("There is no DVD drive on your computer."), {}};
    });
    const struct {
        int selector, action;
        const char* message;
        QString caption;
    } tools[] = {{TabClone, Clone, "Couldn't find any DVD Video discs", QStringLiteral("Message")},
                 {TabExtract, Extract, "There is no DVD drive on your computer.", QStringLiteral("Message")}};
    for (const auto& t : tools) {
        w.Click(t.selector);
        EXPECT_EQ(w.window->CurrentTab(), w.model.CurrentTab());
        EXPECT_FALSE(w.Shown(FilesList));
        EXPECT_FALSE(w.Shown(PreviewFrame));
        ASSERT_TRUE(w.Shown(Play));
        w.Click(Play);
        w.Click(PreviewStop);
        EXPECT_FALSE(w.model.IsPreviewPlaying()) << t.message; // the selection shows paused only

        w.prompt.messages.clear();
        w.Click(t.action);
        ASSERT_EQ(w.prompt.messages.size(), 1u);
        EXPECT_TRUE(w.prompt.messages[0].text.startsWith(QLatin1String(t.message))) << w.prompt.messages[0].text.toStdString();
        EXPECT_EQ(w.prompt.messages[0].caption, t.caption);
        EXPECT_TRUE(w.model.ControlsEnabled());
    }

    // On the Convert tab Play plays the selected file into the preview area and turns
    // into Pause; leaving the tab pauses it, Stop rewinds.
    w.Click(TabConvert);
    EXPECT_TRUE(w.Shown(PreviewFrame));
    const QImage playFace = w.window->SkinButton(Play)->Pictures().normal.toImage();
    w.Click(Play);
    EXPECT_TRUE(w.model.IsPreviewPlaying());
    EXPECT_NE(w.window->SkinButton(Play)->Pictures().normal.toImage(), playFace);
    EXPECT_TRUE(WaitFor([&] { return w.window->Controls().previewScreen->HasImage(); }));
    w.Click(TabClone);
    EXPECT_FALSE(w.model.IsPreviewPlaying());
    EXPECT_EQ(w.window->SkinButton(Play)->Pictures().normal.toImage(), playFace);
    w.Click(TabConvert);
    w.Click(Play);
    EXPECT_TRUE(w.model.IsPreviewPlaying());
    w.Click(PreviewStop);
    EXPECT_FALSE(w.model.IsPreviewPlaying());
    EXPECT_EQ(w.model.PreviewPosition(), 0);

    // Removing the file closes the preview and empties the picture and the labels.
    w.Click(RemoveFile);
    EXPECT_EQ(w.window->Controls().files->GetCount(), 0);
    EXPECT_FALSE(w.window->Controls().previewScreen->HasImage());
    EXPECT_TRUE(w.LabelText(InfoCodec).isEmpty());
}

// Where a new user looks: an empty DVD source list says how to fill it, the list a drag
// will land in lights up while the drag is over the window, and under the Convert list the
// run's length and how it fits the chosen disc.
TEST(MainWindow, EmptyListsHintDragTargetsLightUpAndTheFitLineFollowsTheChoices) {
    TestWindow w(testenv::ScratchDir());
    const MainWindowControls& c = w.window->Controls();
    for (CListBoxCH* list : {c.cloneSource, c.extractSource})
        EXPECT_EQ(list->EmptyHint(), CMainWindow::DvdSourceHint());

    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(testenv::ScratchDir(QStringLiteral("VIDEO_TS")))});
    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    const auto dragOver = [&](QMimeData& mime) {
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&*w.window, &enter);
        return enter.isAccepted();
    };
    const auto leave = [&] {
        QDragLeaveEvent event;
        QApplication::sendEvent(&*w.window, &event);
    };
    const struct {
        int selector;
        CListBoxCH* target;
    } tabs[] = {{TabClone, c.cloneSource}, {TabExtract, c.extractSource}};
    for (const auto& t : tabs) {
        w.Click(t.selector);
        EXPECT_FALSE(dragOver(text));
        EXPECT_FALSE(t.target->DropHighlight()) << "nothing it would take";
        EXPECT_TRUE(dragOver(folder));
        for (CListBoxCH* list : {c.files, c.cloneSource, c.extractSource, c.cloneTarget})
            EXPECT_EQ(list->DropHighlight(), list == t.target);
        leave();
        EXPECT_FALSE(t.target->DropHighlight());
    }

    w.Click(TabConvert);
    ASSERT_TRUE(w.Drop({testenv::ClipMp4(), testenv::ClipMp4()}));
    EXPECT_FALSE(c.files->DropHighlight()) << "the drop ends the highlight";
    const struct {
        int radio;
        int select; // -1: none
        QString text;
    } lines[] = {
        {RadioDvd, -1, QStringLiteral("0:00:06 on one DVD-5 at 8.0 Mbit/s, 1 % full, one pass")},
        {RadioVcd, 1, QStringLiteral("0:00:06 in all; the selected file: 0:00:03 on 1 CD")},
        {RadioVcd, -1, QStringLiteral("0:00:06 in all; select the one file to burn on VCD")},
        {RadioAvi, -1, QStringLiteral("0:00:06 in all")},
    };
    for (const auto& l : lines) {
        w.Click(l.radio);
        c.files->SetSelection(l.select);
        EXPECT_EQ(w.LabelText(DiscFitLabel), l.text);
        EXPECT_TRUE(w.Shown(DiscFitLabel));
    }
    w.Click(TabClone);
    EXPECT_FALSE(w.Shown(DiscFitLabel));
}

TEST(MainWindow, AddFileAndSelectFolderThroughTheirDialogs) {
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    TestWindow w(out);
    const QString bars = testenv::MakeClip(
        QStringLiteral("bars.avi"),
        {"-f", "lavfi", "-i", "smptebars=size=320x240:rate=25:duration=3", "-c:v", "mpeg4"});
    ASSERT_TRUE(w.model.ViewVideo(testenv::ClipMp4())); // the file named on the command line

    // Cancelled dialogs change nothing.
    w.Click(AddFile);
    w.Click(SelectFolder);
    EXPECT_EQ(w.window->Controls().files->GetCount(), 0);
    EXPECT_EQ(w.LabelText(ConvertFolderLabel), out);

    // The last added file is selected like a click on it: its values show, the preview
    // shows its first picture paused, and Play plays the file selected.
    w.window->filesToAdd = {testenv::ClipMp4(), bars};
    w.Click(AddFile);
    ASSERT_EQ(w.window->Controls().files->GetCount(), 2);
    EXPECT_EQ(w.window->Controls().files->GetSelection(), 1);
    EXPECT_EQ(w.LabelText(InfoCodec), QStringLiteral("MPEG4"));
    EXPECT_TRUE(w.model.IsPreviewOpen());
    EXPECT_FALSE(w.model.IsPreviewPlaying());
    EXPECT_EQ(w.model.Player().GetFilePath(), bars);
    EXPECT_TRUE(WaitFor([&] { return w.window->Controls().previewScreen->HasImage(); }));
    w.Click(Play);
    EXPECT_TRUE(w.model.IsPreviewPlaying());
    EXPECT_EQ(w.model.Player().GetFilePath(), bars);

    const QString folder = testenv::ScratchDir(QStringLiteral("chosen"));
    w.window->folder = folder;
    w.Click(SelectFolder);
    EXPECT_EQ(w.model.OutputFolder(), folder);
    EXPECT_EQ(w.LabelText(ConvertFolderLabel), folder);
    EXPECT_EQ(w.LabelText(ExtractFolderLabel), folder);
}

// Every way of closing while a conversion runs: the window manager's close and the Close
// button ask one question each (No keeps the conversion running), Yes and a stop signal stop
// the encoder and close with nothing more shown (no "canceled" message to click away).
TEST(MainWindow, ClosingWhileConvertingAsksOnceAndStopsTheEncoderFirst) {
    enum How { WindowManager, CloseButton, Signal };
    const struct {
        const char* what;
        How how;
        const char* question; // nullptr: none
    } cases[] = {
        {"the window manager's close", WindowManager, "Conversion in progress - Are you sure you want to quit now?"},
        {"the Close button", CloseButton, "Do you want to stop process and close program?"},
        {"SIGTERM", Signal, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = testenv::ScratchDir();
        const QString pidFile = dir + QStringLiteral("/pid");
        SetEncoderPath(
            WriteScript(dir + QStringLiteral("/encoder"),
                        QStringLiteral("echo $$ > '%1'\nwhile true; do printf 'frame=1 time=00:00:01.00 "
                                       "bitrate=1\\r' >&2; sleep 0.2; done")
                            .arg(pidFile)));
        TestWindow w(dir);
        int exits = 0;
        QObject::connect(&w.model, &CTrovikVideoConverter1Dlg::exitRequested, [&] { ++exits; });
        ASSERT_TRUE(w.Drop({testenv::ClipMp4()}));
        w.Click(RadioAvi);
        w.Click(Convert);
        ASSERT_TRUE(WaitFor(
            [&] { return w.LabelText(Status).contains(QStringLiteral("Completed")) && QFile::exists(pidFile); }));
        ASSERT_TRUE(w.model.IsBusy());
        const auto close = [&] {
            switch (c.how) {
            case WindowManager: w.window->close(); break;
            case CloseButton: w.Click(Close); break;
            case Signal:
                w.model.OnSystemClose(SIGTERM);
                w.model.FinishExit(); // as the program does once its event loop was left
                break;
            }
        };
        if (c.question) {
            w.prompt.answers = {PromptAnswer::No};
            close();
            ASSERT_EQ(w.prompt.messages.size(), 1u);
            EXPECT_EQ(w.prompt.messages[0].text, QLatin1String(c.question));
            EXPECT_TRUE(w.window->isVisible());
            EXPECT_TRUE(w.model.IsBusy());
            EXPECT_EQ(exits, 0);
            w.prompt.messages.clear();
            w.prompt.answers = {PromptAnswer::Yes};
        }
        close();
        EXPECT_EQ(w.prompt.messages.size(), c.question ? 1u : 0u) << w.prompt.log.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(exits, 1);
        EXPECT_TRUE(w.window->ExitAccepted());
        EXPECT_FALSE(w.window->isVisible());
        EXPECT_FALSE(w.model.IsBusy());
        EXPECT_EQ(RunningBackgroundTasks(), 0);
        EXPECT_EQ(w.model.EndSignal(), c.how == Signal ? SIGTERM : 0);
        SetEncoderPath(QString());
        QFile f(pidFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const pid_t pid = f.readAll().trimmed().toInt();
        ASSERT_GT(pid, 0);
        EXPECT_NE(::kill(pid, 0), 0) << "the encoder outlived the window";
    }
}

// A conversion that ends while the quit question is open: one question and one ending. No
// shows the job's own end after the answer; Yes closes without it.
TEST(MainWindow, AJobEndingDuringTheQuitQuestionIsShownOnlyAfterANo) {
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        SCOPED_TRACE(answer == PromptAnswer::Yes ? "Yes" : "No");
        const QString dir = testenv::ScratchDir();
        const QString go = dir + QStringLiteral("/go");
        // The encoder runs until the test lets it finish.
        SetEncoderPath(WriteScript(dir + QStringLiteral("/encoder"),
                                   QStringLiteral("while [ ! -e '%1' ]; do printf 'frame=1 time=00:00:01.00 "
                                                  "bitrate=1\\r' >&2; sleep 0.1; done\n"
                                                  "exec ffmpeg \"$@\"")
                                       .arg(go)));
        TestWindow w(dir);
        int exits = 0;
        QObject::connect(&w.model, &CTrovikVideoConverter1Dlg::exitRequested, [&] { ++exits; });
        ASSERT_TRUE(w.Drop({testenv::ClipMp4()}));
        w.Click(RadioAvi);
        w.Click(Convert);
        ASSERT_TRUE(WaitFor([&] { return w.LabelText(Status).contains(QStringLiteral("Completed")); }));
        int shownWhileAsking = -1;
        w.prompt.answer = [&](const QString&) {
            // The job ends while the question is open; nothing else is shown meanwhile.
            QFile(go).open(QIODevice::WriteOnly);
            WaitFor([&] { return !w.model.IsBusy(); });
            shownWhileAsking = int(w.prompt.log.size());
            return answer;
        };
        w.window->close();
        w.prompt.answer = {};
        EXPECT_EQ(shownWhileAsking, 1) << w.prompt.log.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(w.model.IsBusy());
        if (answer == PromptAnswer::No) {
            EXPECT_EQ(exits, 0);
            EXPECT_GT(w.prompt.log.size(), 1) << "the job's end is shown after the answer";
        } else {
            EXPECT_EQ(exits, 1);
            EXPECT_EQ(w.prompt.log.size(), 1) << w.prompt.log.join(QLatin1Char('\n')).toStdString();
        }
        SetEncoderPath(QString());
    }
}

// Everything the mouse does on the Convert tab can be done with keys: Tab reaches each
// control (with a name for screen readers), Space presses the focused one, Ctrl+Shift+A adds,
// Delete removes the selected row.
TEST(MainWindow, UsedFromTheKeyboard) {
    TestWindow w(testenv::ScratchDir(QStringLiteral("out")));
    w.window->activateWindow();
    QApplication::setActiveWindow(&*w.window);
    w.window->SkinButton(TabConvert)->setFocus();

    QStringList reached;
    for (int i = 0; i < 40; ++i) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_FALSE(focused->accessibleName().isEmpty()) << focused->objectName().toStdString();
        if (reached.contains(focused->accessibleName()))
            break;
        reached << focused->accessibleName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    for (const char* name : {"Convert tab", "Clone tab", "Help", "Add File", "Remove File", "Source files",
                             "AVI output format", "SVCD output format", "Quality", "Settings", "Select Folder",
                             "Convert", "Play preview", "Preview position", "Close", "Minimize"})
        EXPECT_TRUE(reached.contains(QString::fromUtf8(name))) << name << " not reached with Tab";

    w.window->SkinButton(RadioMpeg)->setFocus();
    QTest::keyClick(w.window->SkinButton(RadioMpeg), Qt::Key_Space);
    EXPECT_EQ(1, w.model.OutputFormatIndex());
    w.window->SkinButton(RadioAvi)->setFocus();
    QTest::keyClick(w.window->SkinButton(RadioAvi), Qt::Key_Return);
    EXPECT_EQ(0, w.model.OutputFormatIndex());

    const QString clip = testenv::ClipMp4();
    w.window->filesToAdd = {clip, clip};
    QTest::keyClick(&*w.window, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(2, w.window->Controls().files->GetCount());

    CListBoxCH* files = w.window->Controls().files;
    files->setFocus();
    files->SetSelection(0);
    w.model.OnSelchangeFileslist(0);
    QTest::keyClick(files, Qt::Key_Delete);
    EXPECT_EQ(1, w.window->Controls().files->GetCount());
    EXPECT_EQ(1, w.model.Files().Count());
    QTest::keyClick(files, Qt::Key_Delete); // nothing selected now: nothing happens
    EXPECT_EQ(1, w.model.Files().Count());
}

TEST(MainWindow, DvdFolderAndImageAddedToTheCloneAndExtractListsByDropAndByTheListAction) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    TestWindow w(out);
    ASSERT_TRUE(WaitFor([&] { return w.model.DrivesScanned(); })) << "scanned after the first paint";
    const MainWindowControls& c = w.window->Controls();
    EXPECT_EQ(c.cloneTarget->GetItemText(c.cloneTarget->GetCount() - 1), QStringLiteral("Disc image file (ISO)"));

    w.Click(TabClone);
    ASSERT_TRUE(w.Drop({fx.folder}));
    ASSERT_EQ(c.cloneSource->GetSelection(), c.cloneSource->GetCount() - 1);
    const int folderRow = c.cloneSource->GetSelection();
    EXPECT_TRUE(c.cloneSource->GetItemText(folderRow).startsWith(fx.label));
    EXPECT_TRUE(c.cloneSource->GetItemText(folderRow).contains(QDir::toNativeSeparators(fx.folder)));
    EXPECT_EQ(c.cloneSource->GetItemSecondText(folderRow), w.model.DriveLists().CloneSource().Selected()->duration);
    EXPECT_EQ(c.extractSource->GetCount(), c.cloneSource->GetCount());

    // The list's action adds the image; a folder without a DVD-Video is refused in a message.
    w.Click(TabExtract);
    w.window->dvdSource = fx.iso;
    w.window->OnAddDvdSource(false);
    EXPECT_TRUE(c.extractSource->GetItemText(c.extractSource->GetSelection()).contains(fx.iso));
    w.prompt.messages.clear();
    w.window->dvdSource = out;
    w.window->OnAddDvdSource(true);
    ASSERT_EQ(w.prompt.messages.size(), 1u);
    EXPECT_TRUE(w.prompt.messages[0].text.startsWith(QDir::toNativeSeparators(out)));

    // A click on a row is the lists' selection, and Clone copies it to the image target.
    c.cloneSource->SetSelection(folderRow);
    EXPECT_EQ(w.model.DriveLists().CloneSource().Selected()->drive, fx.folder);
    c.cloneTarget->SetSelection(c.cloneTarget->GetCount() - 1);
    w.Click(TabClone);
    w.prompt.messages.clear();
    w.Click(Clone);
    ASSERT_TRUE(WaitFor([&] { return w.model.ControlsEnabled() && !w.model.IsJobRunning(); }, 60000));
    EXPECT_TRUE(QFile::exists(QDir(out).filePath(fx.label + QStringLiteral(".iso"))));
    EXPECT_EQ(w.prompt.successes, QStringList{QDir(out).filePath(fx.label + QStringLiteral(".iso"))});
    EXPECT_EQ(c.cloneSource->GetCount(), c.extractSource->GetCount()) << "the rescan keeps the added sources";
}

// The Extract tab offers the selected source's titles in a drop-down, numbered as a player
// numbers them, the main movie (the longest) chosen; a title picked there is the one Extract
// saves, the choice and the source stay after the job, and the drop-down is locked while the
// job runs.
TEST(MainWindow, ExtractTitleDropDownChoosesTheTitleExtractSaves) {
    const auto& fx = testenv::ThreeTitlesDvd(); // title set 1: 6 and 4 s; title set 2: 8 s
    const auto& small = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok() && small.Ok());
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    TestWindow w(out);
    ASSERT_TRUE(WaitFor([&] { return w.model.DrivesScanned(); }));
    QComboBox* box = w.window->ExtractTitleBox();
    ASSERT_TRUE(box);
    EXPECT_FALSE(w.Shown(ExtractTitleChoice)) << "only on the Extract tab";
    w.Click(TabExtract);
    EXPECT_TRUE(w.Shown(ExtractTitleChoice));

    w.window->dvdSource = fx.folder;
    w.window->OnAddDvdSource(true);
    const dvdtools::DriveEntry* entry = w.model.DriveLists().ExtractSource().Selected();
    ASSERT_TRUE(entry && entry->drive == fx.folder);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), QString::fromUtf8("Title 1 \u2013 0:00:06 (title set 1)"));
    EXPECT_EQ(box->itemText(1), QString::fromUtf8("Title 2 \u2013 0:00:04 (title set 1)"));
    EXPECT_EQ(box->itemText(2), QString::fromUtf8("Title 3 \u2013 0:00:08 (title set 2)"));
    EXPECT_EQ(box->currentIndex(), 2) << "the longest title";
    EXPECT_TRUE(box->isEnabled());

    // Chosen from the keyboard, as a user does it; the model takes the choice.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(w.model.ExtractTitleIndex(), 1);

    // Another source has its own titles, from its main movie; back on the folder, its choice.
    w.window->dvdSource = small.iso;
    w.window->OnAddDvdSource(false);
    EXPECT_EQ(box->currentIndex(), 2);
    const MainWindowControls& c = w.window->Controls();
    const auto selectFolder = [&] { // a click on the folder's row
        const auto& entries = w.model.DriveLists().ExtractSource().entries;
        for (int row = 0; row < int(entries.size()); ++row)
            if (entries[size_t(row)].drive == fx.folder)
                c.extractSource->SetSelection(row);
    };
    selectFolder();
    ASSERT_EQ(w.model.DriveLists().ExtractSource().Selected()->drive, fx.folder);
    EXPECT_EQ(box->currentIndex(), 1);

    w.model.SetOutputFormat(0);
    w.Click(Extract);
    EXPECT_FALSE(box->isEnabled()) << "locked while Extract runs";
    ASSERT_TRUE(WaitFor([&] { return w.model.ControlsEnabled() && !w.model.IsJobRunning(); }, 120000));
    ASSERT_EQ(w.model.CreatedFiles().size(), 1) << (w.prompt.messages.empty() ? std::string() : w.prompt.messages.back().text.toStdString());
    const double seconds = testenv::ProbeSeconds(w.model.CreatedFiles().first());
    EXPECT_NEAR(seconds, 4.0, 1.0) << "the title chosen, not the main movie";
    EXPECT_TRUE(box->isEnabled());
    // The rescan after the job keeps the source and its choice.
    EXPECT_EQ(w.model.DriveLists().ExtractSource().Selected()->drive, fx.folder);
    EXPECT_EQ(box->currentIndex(), 1) << "the choice stays with its source";
}

// Pictures of the Clone and Extract tabs with the DVD fixture's folder and image listed, saved
// in $TROVIK_SCREENSHOT_DIR when set.
TEST(MainWindowScreenshots, CloneAndExtractTabsWithAddedSources) {
    if (ScreenshotFolder().isEmpty())
        GTEST_SKIP() << "TROVIK_SCREENSHOT_DIR is not set";
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    TestWindow w(testenv::ScratchDir(QStringLiteral("out")));
    ASSERT_TRUE(WaitFor([&] { return w.model.DrivesScanned(); }));
    w.Click(TabClone);
    ASSERT_TRUE(w.Drop({fx.folder, fx.iso}));
    for (const auto& [tab, name] : {std::pair{TabClone, "tab-clone-sources"}, std::pair{TabExtract, "tab-extract-sources"}}) {
        w.Click(tab);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(&*w.window, QLatin1String(name))) << name;
    }
    // The title drop-down open over the Extract tab; on a real display the screen is taken,
    // as the list is a window of its own.
    QComboBox* box = w.window->ExtractTitleBox();
    ASSERT_GE(box->count(), 2);
    box->showPopup();
    ASSERT_TRUE(WaitFor([&] { return box->view()->isVisible(); }, 5000));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        const QRect area = w.window->frameGeometry().united(box->view()->window()->frameGeometry());
        const QPixmap screen = w.window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        EXPECT_TRUE(screen.save(QDir(ScreenshotFolder()).filePath(QStringLiteral("tab-extract-titles-open.png"))));
    }
    box->hidePopup();
}

// The Extract tab while a title is extracted: the bar with the time left beside it, saved in
// $TROVIK_SCREENSHOT_DIR when set; the run is stopped then.
TEST(MainWindowScreenshots, ExtractRunningWithTheTimeLeft) {
    if (ScreenshotFolder().isEmpty())
        GTEST_SKIP() << "TROVIK_SCREENSHOT_DIR is not set";
    const auto& fx = testenv::TitlesDvd(); // a 110 s main title
    ASSERT_TRUE(fx.Ok());
    TestWindow w(testenv::ScratchDir(QStringLiteral("out")));
    ASSERT_TRUE(WaitFor([&] { return w.model.DrivesScanned(); }));
    w.Click(TabExtract);
    w.window->dvdSource = fx.folder;
    w.window->OnAddDvdSource(true);
    w.model.SetOutputFormat(0);
    w.Click(Extract);
    const CTrovikProgressBar* bar = w.window->Controls().progress;
    ASSERT_TRUE(WaitFor([&] { return bar->Detail().contains(QLatin1String("left")); }, 60000)) << "no time left told";
    QApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(&*w.window, QStringLiteral("tab-extract-running")));
    w.Click(Stop);
    EXPECT_TRUE(WaitFor([&] { return w.model.ControlsEnabled() && !w.model.IsJobRunning(); }, 60000));
}
