// The desktop side: taskbar progress and "show in folder" over a private D-Bus daemon,
// the success dialog's actions, and the help page.
#include "support/TestEnv.h"
#include "ui/skin/FileManager.h"
#include "ui/skin/Help.h"
#include "ui/skin/SkinMessageDlg.h"
#include "ui/skin/SuccessDlg.h"
#include "ui/skin/TaskbarProgress.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdlib>

namespace {

// No test may reach the desktop session the tests happen to run in.
const bool g_noSessionBus = [] {
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/trovik-test-bus", 1);
    return true;
}();

// Waits (pumping events) until `done` holds; false after a generous guard time.
template <typename F> bool WaitFor(F done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A private message bus for one test.
class PrivateBus {
public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        m_process.setProgram(daemon);
        m_process.setArguments(
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return;
        if (!WaitFor([&] { return m_process.canReadLine() || m_process.state() != QProcess::Running; }))
            return;
        m_address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    bool Ok() const { return !m_address.isEmpty(); }
    QDBusConnection Connect(const QString& name) {
        const QString unique = name + QString::number(quintptr(this));
        m_names << unique;
        return QDBusConnection::connectToBus(m_address, unique);
    }

private:
    QProcess m_process;
    QString m_address;
    QStringList m_names;
};

} // namespace

// Records launcher-entry updates seen on the bus.
class LauncherListener : public QObject {
    Q_OBJECT
public:
    struct Update {
        QString uri;
        QVariantMap properties;
    };
    std::vector<Update> updates;
public slots:
    void OnUpdate(const QString& uri, const QVariantMap& properties) { updates.push_back({uri, properties}); }
};

// A file manager on the bus that only records what it is asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public slots:
    void ShowItems(const QStringList& uris, const QString& startupId) { shown += uris; }
};

// Takes the place of the desktop's launcher (xdg-open on PATH): it records what it is asked
// to open and ends with `status`.
class UrlRecorder {
public:
    explicit UrlRecorder(int status = 0) : m_oldPath(qgetenv("PATH")) {
        const QString dir = testenv::ScratchDir(QStringLiteral("launcher"));
        m_log = dir + QStringLiteral("/opened.txt");
        QFile script(dir + QStringLiteral("/xdg-open"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n").arg(m_log).arg(status).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir.toUtf8() + ':' + m_oldPath);
    }
    ~UrlRecorder() { qputenv("PATH", m_oldPath); }
    QList<QUrl> Opened() const {
        QFile f(m_log);
        QList<QUrl> urls;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    urls << QUrl::fromLocalFile(QString::fromUtf8(line));
        return urls;
    }
    // Waits until `count` things were opened, then a moment more for any beyond them.
    QList<QUrl> WaitOpened(int count) const {
        WaitFor([&] { return Opened().size() >= count; });
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return Opened();
    }

private:
    QByteArray m_oldPath;
    QString m_log;
};

TEST(TaskbarProgress, SendsLauncherUpdatesOnlyWhenTheyChange) {
    PrivateBus bus;
    if (!bus.Ok())
        GTEST_SKIP() << "dbus-daemon is not available";
    QDBusConnection listenerBus = bus.Connect(QStringLiteral("listener"));
    LauncherListener listener;
    ASSERT_TRUE(listenerBus.connect(
        QString(), Win7TaskbarProgress::ObjectPath(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
        QStringLiteral("Update"), &listener, SLOT(OnUpdate(QString, QVariantMap))));

    Win7TaskbarProgress taskbar(bus.Connect(QStringLiteral("sender")));
    ASSERT_TRUE(taskbar.IsAvailable());
    taskbar.SetProgressValue(25, 100);
    taskbar.SetProgressValue(25, 100);  // unchanged: not sent again
    taskbar.SetProgressValue(250, 100); // past the end: full
    taskbar.ClearProgress();
    ASSERT_TRUE(WaitFor([&] { return listener.updates.size() >= 3; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(listener.updates.size(), 3u);
    const struct {
        double progress;
        bool visible;
    } expected[] = {{0.25, true}, {1.0, true}, {0.0, false}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(listener.updates[i].uri, QStringLiteral("application://trovik-dvd-creator.desktop"));
        EXPECT_DOUBLE_EQ(listener.updates[i].properties.value(QStringLiteral("progress")).toDouble(),
                         expected[i].progress);
        EXPECT_EQ(listener.updates[i].properties.value(QStringLiteral("progress-visible")).toBool(),
                  expected[i].visible);
    }
}

TEST(TaskbarProgress, WithoutASessionBusEverythingIsSilentlyIgnored) {
    Win7TaskbarProgress taskbar; // the session bus, which the tests have none of
    for (int v = 0; v <= 100; v += 10)
        taskbar.SetProgressValue(v, 100);
    taskbar.SetProgressValue(5, 0);
    taskbar.ClearProgress();
    EXPECT_FALSE(taskbar.IsAvailable());
}

TEST(ShowFileInFolder, AsksTheFileManagerAndFallsBackToTheFolder) {
    PrivateBus bus;
    if (!bus.Ok())
        GTEST_SKIP() << "dbus-daemon is not available";
    const QString dir = testenv::ScratchDir(QStringLiteral("videos"));
    const QString file = dir + QStringLiteral("/clip_new.avi");
    UrlRecorder recorder;

    // No file manager on the bus: the folder itself is opened.
    QDBusConnection client = bus.Connect(QStringLiteral("client"));
    ShowFileInFolder(file, client);
    ASSERT_EQ(recorder.WaitOpened(1), QList<QUrl>{QUrl::fromLocalFile(dir)});

    // A file manager answers: it is asked to show the file, nothing else is opened.
    QDBusConnection service = bus.Connect(QStringLiteral("service"));
    FakeFileManager fileManager;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ShowFileInFolder(file, client);
    ASSERT_TRUE(WaitFor([&] { return !fileManager.shown.isEmpty(); }));
    EXPECT_EQ(fileManager.shown, QStringList{QUrl::fromLocalFile(file).toString()});
    EXPECT_EQ(recorder.WaitOpened(1).size(), 1); // only the folder of before
}

TEST(SuccessDlg, ShowsTheQuotedPathAndOpensFileOrFolder) {
    const struct {
        QString path, text;
    } cases[] = {
        {QStringLiteral("/home/me/Videos/clip_new.avi"),
         QStringLiteral("\"/home/me/Videos/clip_new.avi\" created successfully.")},
        {QStringLiteral("/tmp/a b/\u00e9t\u00e9 \"x\".mpg"),
         QStringLiteral("\"/tmp/a b/\u00e9t\u00e9 \"x\".mpg\" created successfully.")},
    };
    for (const auto& c : cases) {
        CSuccessDlg dlg(c.path);
        EXPECT_EQ(dlg.Text(), c.text);
        EXPECT_EQ(CSuccessDlg::SuccessText(c.path), c.text);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Successful conversion."));
    }

    UrlRecorder recorder;
    CSuccessDlg dlg(QStringLiteral("/home/me/Videos/clip_new.avi"));
    dlg.OnPlay();
    ASSERT_EQ(recorder.WaitOpened(1).size(), 1); // one after the other: the launches run on their own
    dlg.OnFolder(); // no session bus here: the folder is opened
    const QList<QUrl> opened = recorder.WaitOpened(2);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/home/me/Videos/clip_new.avi")));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(QStringLiteral("/home/me/Videos")));

    // A bare name has no folder to show.
    CSuccessDlg bare(QStringLiteral("clip_new.avi"));
    bare.OnFolder();
    EXPECT_EQ(recorder.WaitOpened(3).size(), 2);
}

TEST(Help, ThePageShipsBesideTheExecutableAndOpens) {
    const QString page = PrepareHelp();
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.endsWith(QStringLiteral("/help/index.html")));
    UrlRecorder recorder;
    EXPECT_TRUE(OpenHelp());
    EXPECT_EQ(recorder.WaitOpened(1), QList<QUrl>{QUrl::fromLocalFile(page)});
}

// Without a launcher the desktop opens nothing; the user is told, with the name of the
// file or folder, and the success dialog stays open.
TEST(SuccessDlg, SaysWhenTheDesktopCannotOpenTheFileOrFolder) {
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", testenv::ScratchDir(QStringLiteral("no-launcher")).toUtf8()); // no xdg-open
    QString direct;
    EXPECT_FALSE(OpenWithDefaultProgram(QStringLiteral("/home/me/Videos/clip_new.avi"),
                                        [&](const QString& m) { direct = m; }));
    EXPECT_TRUE(direct.startsWith(QStringLiteral("The desktop could not open the file:\n\n/home/me/Videos/clip_new.avi")))
        << direct.toStdString();

    CSuccessDlg dlg(QStringLiteral("/home/me/Videos/clip_new.avi"));
    QStringList shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<CSkinMessageDlg*>(QApplication::activeModalWidget())) {
            shown << box->Text();
            box->accept();
        }
    });
    closer.start(10);
    dlg.OnPlay();
    dlg.OnFolder(); // no session bus here: the folder itself
    closer.stop();
    qputenv("PATH", oldPath);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("the file:\n\n/home/me/Videos/clip_new.avi")));
    EXPECT_TRUE(shown[1].contains(QStringLiteral("the folder:\n\n/home/me/Videos\n")));
    EXPECT_EQ(dlg.LastFailure(), shown[1]);
}


// A launcher that is there but fails (no file manager, no browser set up): the failure is
// told later, on the window thread, with the name of what could not be opened.
TEST(OpenOnDesktop, ALauncherThatFailsIsToldWithTheName) {
    UrlRecorder failing(4);
    for (const auto& [path, what] : {std::pair{QStringLiteral("/usr/share/doc/help/index.html"), QStringLiteral("the help page")},
                                     std::pair{QStringLiteral("/home/me/Videos"), QStringLiteral("the folder")}}) {
        QString told;
        EXPECT_TRUE(OpenOnDesktop(path, what, [&](const QString& m) { told = m; }));
        ASSERT_TRUE(WaitFor([&] { return !told.isEmpty(); })) << path.toStdString();
        EXPECT_TRUE(told.startsWith(QStringLiteral("The desktop could not open %1:\n\n%2\n").arg(what, path)))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("status 4"))) << told.toStdString();
    }
    UrlRecorder working(0);
    bool told = false;
    EXPECT_TRUE(OpenOnDesktop(QStringLiteral("/home/me/Videos"), QStringLiteral("the folder"), [&](const QString&) { told = true; }));
    working.WaitOpened(1);
    EXPECT_FALSE(told);
}

#include "test_desktop.moc"
