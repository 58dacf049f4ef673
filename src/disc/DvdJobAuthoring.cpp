/*
 * Authors the converted MPEG files into a DVD-Video folder through the imaging library's builder
 * handle. OnStart checks the request. Author then creates the builder, clears AUDIO_TS and
 * VIDEO_TS and sets each title's chapters and tracks. For several files it also starts the titles,
 * draws and encodes the menu and loads its INI, and finally hands BuildDVD to a worker thread.
 * Progress and the build's end come back as queued calls on the job's thread, where BuildEnded
 * joins the worker and Finish ends the job. A failure before the worker starts destroys the
 * builder and empties VIDEO_TS.
 */
#include "disc/DvdJobAuthoring.h"

#include "disc/DvdJobProgress.h"
#include "disc/DvdMenuPrepare.h"
#include "disc/MenuIni.h"
#include "disc/TitleChapters.h"
#include "disc/TitleTrackSetup.h"
#include "engine/OutputCheck.h"
#include "engine/SourcePicture.h"
#include "shell/Log.h"
#include "shell/PrivateFolders.h"
#include "workflow/ConvertPlanning.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

const QString kCanceledText = QStringLiteral("DVD creation process canceled by user.");
const QString kAuthoringError = QStringLiteral("Authoring Error");

// Makes sure `folder` exists with nothing in it (links inside are removed, never followed).
bool ResetFolder(const QString& folder) {
    return QDir().mkpath(folder) && EmptyDirNoFollow(folder);
}

} // namespace

DvdAuthoringJob::DvdAuthoringJob(IJobHost& host, DvdAuthoringRequest request, QObject* parent)
    : Job(host, parent), m_request(std::move(request)) {}

// Stopping first makes a running BuildDVD return so the join can finish. The handle is destroyed
// only after the worker that uses it has ended.
DvdAuthoringJob::~DvdAuthoringJob() {
    if (m_builder)
        DVDImageBuild_StopBuildDVD(m_builder);
    if (m_worker.joinable())
        m_worker.join();
    if (m_builder)
        DVDImageBuild_Destory(m_builder);
}

QString DvdAuthoringJob::DvdFolder() const {
    return QDir(m_request.workFolder).filePath(QStringLiteral("DVD"));
}

QString DvdAuthoringJob::VideoTsFolder() const {
    return QDir(DvdFolder()).filePath(QStringLiteral("VIDEO_TS"));
}

void DvdAuthoringJob::Finish(JobOutcome outcome) {
    m_running = false;
    End(std::move(outcome));
}

// BuildEnded calls this first, so a later call finds the worker already joined and does nothing.
void DvdAuthoringJob::JoinWorkers() {
    if (m_worker.joinable())
        m_worker.join();
}

JobOutcome DvdAuthoringJob::StoppedBeforeStart() const {
    return {JobEnd::Stopped, kCanceledText, {}, {}, QStringLiteral("Action canceled!")};
}

void DvdAuthoringJob::OnStart() {
    WriteLog(L"Start burning DVD actions: ");
    const int n = static_cast<int>(m_request.entries.size());
    // Entries and converted files pair up by index. A count mismatch, no entries at all, or a
    // missing work folder refuses the job before anything is created.
    if (n < 1 || m_request.convertedFiles.size() != n || !QFileInfo(m_request.workFolder).isDir()) {
        WriteLog(L"DVD job refused: %d entries, %d converted files, work folder \"%s\"", n,
                 int(m_request.convertedFiles.size()), m_request.workFolder);
        Finish({JobEnd::Refused, QStringLiteral("There is nothing to put on the DVD."), {}});
        return;
    }
    // A non-empty text from DvdTitleCountRefusal for this many videos refuses the job before any
    // builder is made.
    if (const QString refusal = DvdTitleCountRefusal(n); !refusal.isEmpty()) {
        WriteLog(L"DVD job refused: %d videos", n);
        Finish({JobEnd::Refused, refusal, {}});
        return;
    }
    m_running = true;
    WriteLog(L"Start Authoring: ");
    QString failure;
    bool started = false;
    // An exception derived from std::exception thrown during Author is caught here, and its text
    // becomes the failure reason.
    try {
        started = Author(failure);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Once the worker runs, the job's end comes later through BuildEnded, so nothing more happens
    // here.
    if (started)
        return;
    // Whatever was started for this build (the titles' pass) ends with the builder.
    DVDImageBuild_Destory(m_builder);
    m_builder = nullptr;
    // Author returns false with an empty failure only when PrepareMenu returns 0, which happens
    // when the menu INI cannot be opened or committed.
    if (failure.isEmpty()) { // the menu description could not be written (already logged)
        ResetFolder(VideoTsFolder());
        return Finish({JobEnd::Failed, QStringLiteral("Can't build menu!"), {}});
    }
    WriteLog(L"Authoring Error");
    WriteLog(L"Authoring Error: %s", failure);
    ResetFolder(VideoTsFolder());
    Finish({JobEnd::Failed, kAuthoringError + QStringLiteral("\n\n") + failure, {}});
}

// Steps up to the start of the build. True when the build runs; false with `failure` set
// on an error, or empty when the menu description could not be created.
bool DvdAuthoringJob::Author(QString& failure) {
    WriteLog(L"DestroyBuilder");
    // A builder left from an earlier call is destroyed so each run starts with a fresh handle.
    if (m_builder) {
        DVDImageBuild_Destory(m_builder);
        m_builder = nullptr;
    }
    WriteLog(L"CreateBuilder");
    m_builder = DVDImageBuild_Create();
    WriteLog(L"SetProgressCallback");
    DVDImageBuild_SetProgressCallback(m_builder, &DvdAuthoringJob::OnBuildProgress, this);
    const QString prefix = QString::fromLatin1(kAuthoringPrefix);
    Host().SetJobStatus(prefix);

    const QDir work(m_request.workFolder);
    WriteLog(L"Create Image Folder");
    if (!ResetFolder(QDir(DvdFolder()).filePath(QStringLiteral("AUDIO_TS"))) ||
        !ResetFolder(VideoTsFolder())) {
        failure = QStringLiteral("cannot create the folder %1").arg(DvdFolder());
        return false;
    }
    DVDImageBuild_SetOutputFolder(m_builder, m_request.workFolder.toUtf8().constData());
    SetChapters();
    // A single file gets no menu. The file itself is given to the builder as the menu MPEG, and
    // the menu-image step below is skipped.
    if (m_request.entries.size() == 1) {
        const QString file = m_request.convertedFiles.first();
        if (!QFileInfo(file).isFile()) {
            failure = QStringLiteral("converted file not found: %1").arg(file);
            return false;
        }
        DVDImageBuild_SetMenuMPEGFilename(m_builder, file.toUtf8().constData());
    } else {
        // The titles need nothing from the menu: they are authored while it is drawn.
        std::vector<QByteArray> paths;
        // The UTF-8 arrays are kept alive in paths so the pointers in argv stay valid while
        // StartTitles reads them.
        for (const QString& f : m_request.convertedFiles)
            paths.push_back(f.toUtf8());
        std::vector<const char*> argv;
        for (const QByteArray& p : paths)
            argv.push_back(p.constData());
        DvdMenuRequest menu{m_request.workFolder, m_request.pal, m_request.entries, m_request.convertedFiles,
                            m_request.menu};
        // A disc of 16:9 titles only gets a 16:9 menu.
        menu.choices.look.wide = std::all_of(paths.begin(), paths.end(),
                                             [](const QByteArray& p) { return DVDImageBuild_IsWideVideo(p.constData()); });
        // The page sizes come from the same painter layout that the menu drawing uses. An empty
        // result, as when there is no painter, skips StartTitles.
        const std::vector<int> pages = MenuPageSizes(menu);
        DVDImageBuild_SetMenuFlow(m_builder, menu.choices.look.playAll, menu.choices.afterTitleNext,
                                  !menu.choices.music.isEmpty(), menu.choices.look.wide);
        if (!pages.empty())
            DVDImageBuild_StartTitles(m_builder, argv.data(), int(argv.size()), pages.data(), int(pages.size()));
        // PrepareMenu returns 0 only when its INI cannot be opened or committed; its other errors
        // are thrown.
        if (PrepareMenu(menu) == 0)
            return false;
        WriteLog(L"Load INI file");
        const QString ini = work.filePath(QString::fromLatin1(kMenuIniName));
        if (!DVDImageBuild_LoadINI(m_builder, ini.toUtf8().constData())) {
            failure = QString::fromUtf8(DVDImageBuild_GetLastError(m_builder));
            return false;
        }
    }

    // If the menu images cannot be created, the user is shown an error, but the build still goes
    // ahead.
    if (m_request.entries.size() > 1 && !DVDImageBuild_CreateMenuImages(m_builder)) {
        WriteLog(L"Error: Could not create DVD menu (%s)",
                 QString::fromUtf8(DVDImageBuild_GetLastError(m_builder)));
        Host().Prompt().ShowMessage(QStringLiteral("Error: Could not create DVD menu"),
                                    MessageCaption::Message(), MessageIcon::Error);
    }

    WriteLog(L"m_Builder.BuildDVD()");
    // A cancel that came during the steps above stops the builder before BuildDVD runs. BuildEnded
    // then sees IsCancelled and ends the job as Stopped.
    if (IsCancelled())
        DVDImageBuild_StopBuildDVD(m_builder);
    // The worker gets its own copy of the handle rather than reading the member from another
    // thread.
    DVDImageBuildHandle builder = m_builder;
    m_worker = std::thread([this, builder] {
        const int r = DVDImageBuild_BuildDVD(builder);
        const QString error = QString::fromUtf8(DVDImageBuild_GetLastError(builder));
        // The job outlives the worker (its destructor joins), so the post is safe.
        QMetaObject::invokeMethod(
            this, [this, r, error] { BuildEnded(r, error); }, Qt::QueuedConnection);
    });
    return true;
}

// Each title's chapters, from its source's marks or its length (before the titles start).
void DvdAuthoringJob::SetChapters() {
    // Files and entries pair by index, and the loop stops at the shorter list.
    for (qsizetype i = 0; i < m_request.convertedFiles.size() && i < m_request.entries.size(); ++i) {
        const QString& file = m_request.convertedFiles[i];
        const QString& source = m_request.entries[i];
        // Header reads only: dvdauthor waits for these before it starts on the titles.
        const std::vector<double> marks =
            QFileInfo(source).isFile() ? ProbeChapterStarts(source) : std::vector<double>();
        const std::vector<double> starts =
            TitleChapterStarts(marks, QuickMediaSeconds(file), m_request.chapterMinutes);
        WriteLog(L"Title %d: %d chapters", int(i + 1), int(starts.size()));
        DVDImageBuild_SetChapters(m_builder, file.toUtf8().constData(), starts.data(), int(starts.size()));
        // Its audio languages and subtitles (the converted file holds the planned audio).
        const TitleTrackPlan plan = PlanTitleTracksOf(TitleChoicesFor(source, m_request.titles));
        for (const QString& note : plan.notes)
            WriteLog(L"Title %d: %s", int(i + 1), note);
        for (const QString& line : DescribeTitleTracks(plan))
            WriteLog(L"Title %d: %s", int(i + 1), line);
        DVDImageBuild_SetTitleTracks(m_builder, file.toUtf8().constData(), DvdTracksFromPlan(plan, source));
    }
}

// Called on the library's thread with the job as context. The report is queued so that
// ShowProgress runs on the job's own thread.
void DvdAuthoringJob::OnBuildProgress(void* context, float percent, int step, int stepCount) {
    auto* job = static_cast<DvdAuthoringJob*>(context);
    QMetaObject::invokeMethod(
        job, [job, percent, step, stepCount] { job->ShowProgress(percent, step, stepCount); },
        Qt::QueuedConnection);
}

void DvdAuthoringJob::ShowProgress(double percent, int step, int stepCount) {
    // Reports still queued after the end or a cancel are dropped, so the bar does not move after
    // the status has changed.
    if (HasEnded() || IsCancelled())
        return;
    const double v = AuthoringPercent(percent, step, stepCount);
    if (ShowsAuthoringValue(v))
        Host().SetJobCompleted(QString::fromLatin1(kAuthoringPrefix), v);
}

void DvdAuthoringJob::BuildEnded(int result, const QString& error) {
    JoinWorkers();
    // A cancel takes precedence over the result: even a finished build empties VIDEO_TS and ends
    // as Stopped.
    if (IsCancelled() || result == DVDIMAGE_STOPPED) {
        WriteLog(L"process canceled");
        ResetFolder(VideoTsFolder());
        Host().SetJobStatus(QStringLiteral("Action canceled!"));
        return Finish({JobEnd::Stopped, kCanceledText, {}});
    }
    // Unlike a cancel, a failed build leaves VIDEO_TS as the library left it.
    if (result != DVDIMAGE_DONE) {
        WriteLog(L"Authoring Error");
        WriteLog(L"Authoring Error: %s", error);
        return Finish({JobEnd::Failed, kAuthoringError + QStringLiteral("\n\n") + error, {}});
    }
    WriteLog(L"DVD folder authored: %s", DvdFolder());
    Finish({JobEnd::Done, QString(), {}});
}

void DvdAuthoringJob::OnCancel() {
    // The build on the worker stops and its end comes through BuildEnded; before the build
    // began (Start is on this thread) there is nothing else to stop.
    if (m_builder && m_worker.joinable())
        DVDImageBuild_StopBuildDVD(m_builder);
}
