/*
 * Builds a DVD file set under an output folder from MPEG titles, optionally with a multi-page
 * menu: DVD/VIDEO_TS from dvdauthor, plus an empty AUDIO_TS. The caller uses a handle API whose
 * calls fill a DvdImageBuilder step by step: LoadINI and CreateMenuImages prepare the button
 * pictures and spumux descriptions, and BuildDVD runs spumux per page, multiplexes subtitles,
 * writes dvd.xml and runs dvdauthor while reporting progress. StartTitles can start dvdauthor
 * early on its own thread, with each menu page as a pipe. If BuildDVD later finds the same titles,
 * pages, format and flow, it only feeds those pipes; otherwise it drops that pass and builds
 * everything in one run. StopBuildDVD is the cross-thread call: it raises the builder's token, and
 * the pass's token under passMutex.
 */
#include "disc/DvdImageBuild.h"

#include "disc/AuthoringTool.h"
#include "disc/DvdImageProgress.h"
#include "disc/DvdImageXml.h"
#include "disc/MenuIni.h"
#include "disc/MenuPainting.h"
#include "disc/MenuPipe.h"
#include "disc/SubtitleMux.h"
#include "engine/OutputCheck.h"
#include "shell/Log.h"
#include "shell/PrivateFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

// This folder under the output folder holds the pictures, XML and pipes of one build, and BuildDVD
// removes it at the end.
const QString kAuthoringFolder = QStringLiteral("DVD authoring");

// A null pointer gives an empty string, and most entry points reject null or empty paths before
// this is reached.
QString FromPath(const char* path) {
    return path ? QString::fromUtf8(path) : QString();
}

// The build's own control files: they live for one build, so no flush to disk.
bool WriteText(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    // A short write, or an error reported at close, counts as failure just as a failed open does.
    const bool written = f.write(bytes) == bytes.size();
    f.close();
    return written && f.error() == QFileDevice::NoError;
}

// What the first sequence header of an MPEG video file says: its frame lines, 576 (PAL) or
// 480 (NTSC), and whether the picture is 16:9. Lines 0 when none is found in the first
// megabyte.
struct MpegPicture {
    int lines = 0;
    bool wide = false;
};

// The picture is read from the bytes after the sequence-header marker: the vertical size is the
// low nibble of the second byte followed by the third byte, and the aspect code is the high nibble
// of the fourth byte.
MpegPicture ReadMpegPicture(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The header normally opens the file: read a little, then more only if need be.
    QByteArray head;
    int at = -1;
    for (qint64 chunk = 64 << 10; at < 0 || at + 7 > head.size(); chunk *= 4) {
        const QByteArray more = f.read(std::min<qint64>(chunk, (1 << 20) - head.size()));
        if (more.isEmpty())
            return {};
        head += more;
        at = head.indexOf(QByteArray("\x00\x00\x01\xb3", 4));
    }
    const auto b = [&](int i) { return static_cast<unsigned char>(head[at + 4 + i]); };
    // The aspect ratio code: 2 is 4:3, 3 is 16:9.
    return {((b(1) & 0x0f) << 8) | b(2), (b(3) >> 4) == 3};
}

// Callers treat any count other than 480, including 0 for an unreadable file, as PAL.
int VideoLines(const QString& path) {
    return ReadMpegPicture(path).lines;
}


// Runs one tool to its end: DVDIMAGE_DONE, DVDIMAGE_STOPPED, or DVDIMAGE_FAILED with
// `error` set.
int RunDvdTool(const platform::CancelToken& stop, const DvdToolRun& run, const QString& name,
               const std::function<void(const QString&)>& onLine, QString& error) {
    WriteLog(L"DVDImageBuild: %s", run.arguments.join(QLatin1Char(' ')));
    // Only the last line starting with "ERR:" is kept. For example, "ERR: bad file" with exit code
    // 1 gives "dvdauthor failed (exit code 1): bad file".
    QString lastErr;
    const DvdToolResult r = RunAuthoringTool(
        run,
        [&](const QString& line) {
            if (line.startsWith(QLatin1String("ERR:")))
                lastErr = line.mid(4).trimmed();
            if (onLine)
                onLine(line);
        },
        stop);
    if (r.end == DvdToolEnd::Stopped)
        return DVDIMAGE_STOPPED;
    if (r.end == DvdToolEnd::StartFailed) {
        error = QStringLiteral("%1 could not be started (%2)").arg(name, r.error);
        return DVDIMAGE_FAILED;
    }
    if (r.exitCode != 0) {
        error = QStringLiteral("%1 failed (exit code %2)%3")
                    .arg(name)
                    .arg(r.exitCode)
                    .arg(lastErr.isEmpty() ? QString() : QStringLiteral(": ") + lastErr);
        return DVDIMAGE_FAILED;
    }
    return DVDIMAGE_DONE;
}

QStringList VideoFormatEnvironment(bool pal) {
    // The tools receive the picture standard through this single environment variable.
    return {QStringLiteral("VIDEO_FORMAT=") + (pal ? QStringLiteral("PAL") : QStringLiteral("NTSC"))};
}

// The disc authored from the titles on, before its menu exists (DVDImageBuild_StartTitles):
// dvdauthor is given the whole description at once, the menu's video as a pipe that is fed
// when the menu is ready. dvdauthor reads the menu after the titles, so the titles are
// authored while the menu is made. The thread owns `result` and `error` until it has ended.
struct MenuFlow {
    bool playAll = false;
    DvdMenuFlow flow;
    // A pass started early is reused only when every field of this comparison matches the flow at
    // build time.
    bool operator==(const MenuFlow& o) const {
        return playAll == o.playAll && flow.afterTitleNext == o.flow.afterTitleNext && flow.loop == o.flow.loop &&
               flow.wideMenu == o.flow.wideMenu;
    }
};

// This holds one early dvdauthor run. The thread writes result and error, and they are read only
// after it has been joined. ended tells the menu feeder to stop waiting.
struct TitlePass {
    QStringList titles;
    MenuFlow menuFlow;
    std::vector<int> pageSizes; // videos on each page of the menu
    bool pal = true;
    std::vector<std::unique_ptr<MenuPipe>> menus; // one per page
    platform::CancelToken stop; // this pass alone
    std::thread thread;
    std::atomic<bool> ended{false};
    int result = DVDIMAGE_FAILED;
    QString error;
};

// The menu's pages for dvdauthor: `sizes` videos on each, every page but the first with a
// Previous and every page but the last with a Next button.
std::vector<DvdMenuPageXml> MenuPagesXml(const std::vector<int>& sizes, const QStringList& vobs, bool playAll) {
    // Pages number their titles from 1 in a row. For sizes {3,2}, the first page has titles 1 to 3
    // and Next only, and the second has titles 4 and 5 and Previous only. A page with no VOB in
    // `vobs` gets an empty name.
    std::vector<DvdMenuPageXml> pages;
    int first = 1;
    for (size_t p = 0; p < sizes.size(); ++p) {
        pages.push_back({vobs.value(int(p)), first, sizes[p], p > 0, p + 1 < sizes.size(), playAll});
        first += sizes[p];
    }
    return pages;
}

} // namespace

// The handle's state is filled by the setter calls on the caller's thread. Only stop and the
// titlePass pointer are touched from other threads.
struct DvdImageBuilder {
    DVDImageBuildProgressFn progress = nullptr;
    void* context = nullptr;
    QString menuVideo;
    std::optional<MenuIniContent> menu;
    QString outputFolder;
    bool menuImages = false;
    bool pal = true;
    MenuFlow menuFlow;
    std::string lastError;
    platform::CancelToken stop; // raised by StopBuildDVD, the one cross-thread entry
    std::mutex passMutex;    // guards the pointer, for Stop
    std::unique_ptr<TitlePass> titlePass;
    std::mutex reportMutex; // the titles' thread and BuildDVD's may both report
    std::map<QString, std::vector<double>> chapters; // by video path; set before titles start

    std::map<QString, DvdTitleTracks> tracks;        // by video path; set before titles start

    // Each title's video with its subtitles multiplexed in, by the video's path.
    using Subtitled = std::map<QString, SubtitleMuxResult>;

    // When a title has several subtitle tracks, the first one marked as default or forced becomes
    // the shown stream. For example, with tracks [plain, forced, default], the stream is 1 and it
    // is not shown by default. Titles without a multiplexed output keep their own file.
    std::vector<DvdTitle> DescribeTitles(const QStringList& files, const Subtitled& subtitled = {}) const {
        std::vector<DvdTitle> out;
        for (const QString& f : files) {
            const auto c = chapters.find(f);
            DvdTitle t{f, ReadMpegPicture(f).wide, c == chapters.end() ? std::vector<double>() : c->second};
            if (const auto a = tracks.find(f); a != tracks.end())
                t.audioLanguages = a->second.audioLanguages;
            if (const auto s = subtitled.find(f); s != subtitled.end() && !s->second.output.isEmpty()) {
                t.file = s->second.output;
                for (size_t i = 0; i < s->second.muxed.size(); ++i) {
                    const DvdSubtitleTrack& track = s->second.muxed[i];
                    t.subtitleLanguages << track.language;
                    if (t.subtitleStream < 0 && (track.showByDefault || track.forced)) {
                        t.subtitleStream = int(i);
                        t.subtitleShown = track.showByDefault;
                    }
                }
            }
            out.push_back(std::move(t));
        }
        return out;
    }

    // Draws and multiplexes the subtitles of every title that has some.
    int AddSubtitles(const QStringList& files, const platform::CancelToken& stopToken, Subtitled& out, QString& error) const {
        for (const QString& f : files) {
            const auto t = tracks.find(f);
            // Titles with no subtitles, or already in `out`, are skipped.
            if (t == tracks.end() || t->second.subtitles.empty() || out.count(f))
                continue;
            const MpegPicture picture = ReadMpegPicture(f);
            // The frame is 720 wide and 480 lines only when the video reads as 480. Anything else,
            // including an unreadable file, uses 576.
            const SubtitleFrame frame{720, picture.lines == 480 ? 480 : 576, picture.wide};
            const qint64 videoMs = qint64(ProbeMediaFacts(f).seconds * 1000);
            // Folders are numbered by how many titles are already done, so the first multiplexed
            // title goes into "subtitles 1".
            const QString folder = QDir(WorkFolder()).filePath(QStringLiteral("subtitles %1").arg(out.size() + 1));
            SubtitleMuxResult r = MuxSubtitleTracks(f, t->second.subtitles, frame, videoMs, folder, stopToken);
            for (const QString& note : r.notes)
                WriteLog(L"DVDImageBuild: %s", note);
            // On a stop or failure, the results gathered so far stay in `out`.
            if (r.end == SubtitleMuxResult::End::Stopped)
                return DVDIMAGE_STOPPED;
            if (r.end == SubtitleMuxResult::End::Failed) {
                error = r.error;
                return DVDIMAGE_FAILED;
            }
            out[f] = std::move(r);
        }
        return DVDIMAGE_DONE;
    }

    void Report(float percent, int step, int count) {
        std::lock_guard lock(reportMutex);
        if (progress)
            progress(context, percent, step, count);
    }
    // The text is kept for GetLastError and written to the log. The FAILED result lets a caller
    // simply return Fail(...).
    int Fail(const QString& why) {
        lastError = why.toStdString();
        WriteLog(L"DVDImageBuild: %s", why);
        return DVDIMAGE_FAILED;
    }
    QString WorkFolder() const { return QDir(outputFolder).filePath(kAuthoringFolder); }
    QString DvdFolder() const { return QDir(outputFolder).filePath(QStringLiteral("DVD")); }
    int Build();
    int BuildAfterTitles(const QStringList& menuVobs);
    // spumux: each page's video with its buttons' subpictures, written to `menuVobs`.
    int MuxMenu(const QStringList& menuVobs);
    std::vector<int> PageSizes() const;
    // The video of menu page `page`: the first is menuVideo (SetMenuMPEGFilename may replace it).
    QString PageVideo(int page) const { return page == 0 ? menuVideo : menu->pages[page].menuVideo; }
    QString PageFile(const QString& name, int page) const;
    // The end of every build: AUDIO_TS made, VIDEO_TS.IFO there, 100 % of the last step.
    int FinishFileSet(int step, int steps);
    int RunTool(const DvdToolRun& run, const QString& name,
                const std::function<void(const QString&)>& onLine);
    void AuthorTitles(TitlePass& pass);
    std::unique_ptr<TitlePass> TakeTitlePass();
    // Stops the titles' pass (if any) and waits for it; its half-built title set is removed.
    void DropTitlePass();
};

// The handle is a plain builder object, and DVDImageBuild_Destory deletes it.
DVDImageBuildHandle DVDImageBuild_Create() {
    return new DvdImageBuilder;
}

// A null handle is ignored.
void DVDImageBuild_Destory(DVDImageBuildHandle builder) {
    if (!builder)
        return;
    if (builder->titlePass) { // started, never built: nothing of it is wanted
        builder->DropTitlePass();
        RemoveTreeNoFollow(builder->WorkFolder());
    }
    delete builder;
}

void DVDImageBuild_SetProgressCallback(DVDImageBuildHandle builder, DVDImageBuildProgressFn fn,
                                       void* context) {
    if (!builder)
        return;
    builder->progress = fn;
    builder->context = context;
}

int DVDImageBuild_SetMenuMPEGFilename(DVDImageBuildHandle builder, const char* path) {
    // An empty path is rejected and leaves the current video as it is. LoadINI overwrites
    // menuVideo, so a replacement set before LoadINI is lost.
    if (!builder || !path || !*path)
        return 0;
    builder->menuVideo = FromPath(path);
    return 1;
}

int DVDImageBuild_LoadINI(DVDImageBuildHandle builder, const char* path) {
    if (!builder)
        return 0;
    QFile f(FromPath(path));
    if (!f.open(QIODevice::ReadOnly)) {
        builder->Fail(QStringLiteral("cannot read the menu description %1").arg(f.fileName()));
        return 0;
    }
    QString error;
    builder->menu = ParseMenuIni(f.readAll(), &error);
    // A newly loaded description needs CreateMenuImages again before a build can include its menu.
    builder->menuImages = false;
    if (!builder->menu) {
        builder->Fail(QStringLiteral("menu description %1: %2").arg(f.fileName(), error));
        return 0;
    }
    builder->menuVideo = builder->menu->menuVideo;
    // Play All is on if any page has a Play All button.
    builder->menuFlow.playAll = std::any_of(builder->menu->pages.begin(), builder->menu->pages.end(),
                                            [](const MenuIniPage& p) { return p.playAll.has_value(); });
    // Only afterTitleNext and loop come from the description, and wideMenu keeps the value
    // SetMenuFlow gave it.
    builder->menuFlow.flow.afterTitleNext = builder->menu->options.afterTitleNext;
    builder->menuFlow.flow.loop = builder->menu->options.loop;
    return 1;
}

int DVDImageBuild_SetChapters(DVDImageBuildHandle builder, const char* path, const double* starts, int count) {
    // A count of 0 with null starts is allowed and stores an empty chapter list. A second call for
    // the same path replaces the first.
    if (!builder || !path || !*path || count < 0 || (count > 0 && !starts))
        return 0;
    builder->chapters[FromPath(path)] = std::vector<double>(starts, starts + count);
    return 1;
}

int DVDImageBuild_SetTitleTracks(DVDImageBuildHandle builder, const char* path, const DvdTitleTracks& tracks) {
    if (!builder || !path || !*path)
        return 0;
    builder->tracks[FromPath(path)] = tracks;
    return 1;
}

int DVDImageBuild_SetOutputFolder(DVDImageBuildHandle builder, const char* path) {
    if (!builder || !path || !*path)
        return 0;
    builder->outputFolder = FromPath(path);
    return 1;
}

int DVDImageBuild_CreateMenuImages(DVDImageBuildHandle builder) {
    if (!builder)
        return 0;
    builder->menuImages = false;
    if (!builder->menu) {
        builder->Fail(QStringLiteral("no menu description loaded"));
        return 0;
    }
    if (builder->outputFolder.isEmpty()) {
        builder->Fail(QStringLiteral("no output folder set"));
        return 0;
    }
    // Every page's video must read as 576 or 480 lines, and all pages must be the same. A page at
    // 576 followed by a page at 480 fails.
    int lines = 0;
    for (const MenuIniPage& page : builder->menu->pages) {
        const QString video = builder->PageVideo(int(&page - builder->menu->pages.data()));
        const int l = VideoLines(video);
        if ((l != 576 && l != 480) || (lines && l != lines)) {
            builder->Fail(QStringLiteral("the menu video %1 is not a DVD picture (%2 lines)").arg(video).arg(l));
            return 0;
        }
        lines = l;
    }
    builder->pal = lines == 576;
    const QString work = builder->WorkFolder();
    if (!QDir().mkpath(work)) {
        builder->Fail(QStringLiteral("cannot create %1").arg(work));
        return 0;
    }
    QString why;
    const MenuPaintingApi* painter = MenuPainting(&why);
    if (!painter) {
        builder->Fail(why);
        return 0;
    }
    for (int p = 0; p < int(builder->menu->pages.size()); ++p) {
        const MenuIniPage& menuPage = builder->menu->pages[p];
        std::vector<MenuIniButton> buttons;
        for (const MenuIniButton& b : builder->menu->buttons)
            if (b.page == p)
                buttons.push_back(b);
        // The page's video buttons come first, and Previous, Next and Play All are appended after
        // them. SpumuxXml gets the count of those trailing buttons.
        const int videos = int(buttons.size());
        for (const auto& pageButton : {menuPage.previous, menuPage.next, menuPage.playAll})
            if (pageButton)
                buttons.push_back(*pageButton);
        std::vector<DvdMenuButtonArea> areas;
        for (MenuIniButton& b : buttons) {
            // Keep the areas on the picture; subpicture lines pair up, so tops are even and
            // bottoms odd.
            b.left = std::clamp(b.left, 0, 719);
            b.right = std::clamp(b.right, b.left + 1, 719);
            b.top = std::clamp(b.top & ~1, 0, lines - 2);
            b.bottom = std::clamp(b.bottom | 1, b.top + 1, lines - 1);
            areas.push_back({QRect(QPoint(b.left, b.top), QPoint(b.right, b.bottom))});
        }
        // The subpicture box is the union of all the areas. For example, a single area from left
        // 101 to right 200 becomes the box from 100 to 201, 102 wide.
        QRect page;
        for (const DvdMenuButtonArea& a : areas)
            page |= a.area;
        // Even offsets and sizes: subpicture lines pair up.
        page.setLeft(page.left() & ~1);
        page.setTop(page.top() & ~1);
        page.setWidth((page.width() + 1) & ~1);
        page.setHeight((page.height() + 1) & ~1);
        // The box is then cut to the 720 by `lines` picture.
        page &= QRect(0, 0, 720, lines);
        const QString hl = builder->PageFile(QStringLiteral("highlight.png"), p);
        const QString sel = builder->PageFile(QStringLiteral("select.png"), p);
        const MenuIniOptions& colours = builder->menu->options;
        if (!painter->writeButtonPicture(hl, page, buttons, colours.highlight) ||
            !painter->writeButtonPicture(sel, page, buttons, colours.select) ||
            !WriteText(builder->PageFile(QStringLiteral("buttons.xml"), p),
                       SpumuxXml(areas, builder->pal, hl, sel, page.topLeft(), int(buttons.size()) - videos))) {
            builder->Fail(QStringLiteral("cannot write the button pictures into %1").arg(work));
            return 0;
        }
    }
    // This is set only after every page's pictures and XML have been written.
    builder->menuImages = true;
    return 1;
}

std::vector<int> DvdImageBuilder::PageSizes() const {
    // Only the video buttons are counted, because Previous, Next and Play All are kept in the
    // pages' own fields.
    std::vector<int> sizes(menu ? menu->pages.size() : 0, 0);
    if (menu)
        for (const MenuIniButton& b : menu->buttons)
            ++sizes[b.page];
    return sizes;
}

// A file of the work folder for page `page` (0-based): "name" for the first, "name 2" ... after.
QString DvdImageBuilder::PageFile(const QString& name, int page) const {
    return MenuPageVideoPath(QDir(WorkFolder()).filePath(name), page);
}

int DvdImageBuilder::RunTool(const DvdToolRun& run, const QString& name,
                             const std::function<void(const QString&)>& onLine) {
    QString error;
    const int r = RunDvdTool(stop, run, name, onLine, error);
    // A failure's text goes into lastError, while stopped and done results pass through unchanged.
    return r == DVDIMAGE_FAILED ? Fail(error) : r;
}

std::unique_ptr<TitlePass> DvdImageBuilder::TakeTitlePass() {
    // The pointer is moved out under the lock, so StopBuildDVD sees either the whole pass or none.
    // After this call a stop no longer reaches that pass.
    std::lock_guard lock(passMutex);
    return std::move(titlePass);
}

void DvdImageBuilder::DropTitlePass() {
    // The pass is cancelled and joined before VIDEO_TS is emptied, so dvdauthor is no longer
    // writing into it.
    std::unique_ptr<TitlePass> pass = TakeTitlePass();
    if (!pass)
        return;
    pass->stop.Cancel();
    if (pass->thread.joinable())
        pass->thread.join();
    EmptyDirNoFollow(QDir(DvdFolder()).filePath(QStringLiteral("VIDEO_TS")));
}

// The titles' thread: the whole disc, the menu read from the pipe at the end. Reports
// 0..99 % as the build's one step.
void DvdImageBuilder::AuthorTitles(TitlePass& pass) {
    const QString xmlPath = QDir(WorkFolder()).filePath(QStringLiteral("dvd.xml"));
    QStringList pipes;
    for (const auto& m : pass.menus)
        pipes << m->Path();
    Subtitled subtitled;
    // Every way out of this function stores ended, so the menu feeder stops waiting for a thread
    // that has finished.
    if (pass.result = AddSubtitles(pass.titles, pass.stop, subtitled, pass.error); pass.result != DVDIMAGE_DONE) {
        pass.ended.store(true);
        return;
    }
    if (!WriteText(xmlPath, DvdAuthorXml(MenuPagesXml(pass.pageSizes, pipes, pass.menuFlow.playAll),
                                         DescribeTitles(pass.titles, subtitled), pass.pal, pass.menuFlow.flow))) {
        pass.error = QStringLiteral("cannot write %1").arg(xmlPath);
        pass.result = DVDIMAGE_FAILED;
        pass.ended.store(true);
        return;
    }
    std::vector<DvdImageProgress::Input> inputs;
    for (const QString& t : pass.titles)
        inputs.push_back({t, double(QFileInfo(t).size())});
    DvdImageProgress progress(inputs);
    DvdToolRun run;
    run.arguments = {QStringLiteral("dvdauthor"), QStringLiteral("-o"), DvdFolder(), QStringLiteral("-x"),
                     xmlPath};
    run.extraEnvironment = VideoFormatEnvironment(pass.pal);
    pass.result = RunDvdTool(
        pass.stop, run, QStringLiteral("dvdauthor"),
        [&](const QString& line) {
            const double p = progress.Feed(line);
            // Progress is held at 99 because the 100 comes from FinishFileSet, after VIDEO_TS.IFO
            // has been checked.
            if (p >= 0)
                Report(float(std::min(p, 99.0)), 0, 1);
        },
        pass.error);
    pass.ended.store(true);
}

// The menu's subpictures while dvdauthor works through the titles, then the menu's pages
// handed to it through their pipes, in the order it reads them.
int DvdImageBuilder::BuildAfterTitles(const QStringList& menuVobs) {
    int r = MuxMenu(menuVobs);
    TitlePass& pass = *titlePass;
    for (int p = 0; r == DVDIMAGE_DONE && p < menuVobs.size(); ++p) {
        QFile f(menuVobs[p]);
        // A menu file that cannot be read counts the same as an empty one.
        const QByteArray menu = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        QString error;
        if (menu.isEmpty())
            r = Fail(QStringLiteral("spumux wrote no menu video into %1").arg(menuVobs[p]));
        else if (!pass.menus[p]->Feed(
                     menu, [&] { return !pass.ended.load() && !stop.IsCancelled(); }, error))
            r = error.isEmpty() ? DVDIMAGE_STOPPED : Fail(error);
    }
    // Cancelling here keeps dvdauthor from waiting forever on a menu that will never arrive.
    if (r != DVDIMAGE_DONE)
        pass.stop.Cancel();
    // The pass is taken and joined before its result and error are read.
    std::unique_ptr<TitlePass> ended = TakeTitlePass();
    ended->thread.join();
    // A failure on the feeding side is already in lastError, so it comes first. The thread's
    // failure comes next, and after that any kind of stop gives STOPPED.
    if (r == DVDIMAGE_FAILED)
        return r;
    if (ended->result == DVDIMAGE_FAILED)
        return Fail(ended->error);
    if (r != DVDIMAGE_DONE || ended->result != DVDIMAGE_DONE || stop.IsCancelled())
        return DVDIMAGE_STOPPED;
    return FinishFileSet(0, 1);
}

int DvdImageBuilder::MuxMenu(const QStringList& menuVobs) {
    for (int p = 0; p < menuVobs.size(); ++p) {
        DvdToolRun run;
        run.arguments = {QStringLiteral("spumux"), QStringLiteral("-m"), QStringLiteral("dvd"),
                         PageFile(QStringLiteral("buttons.xml"), p)};
        run.extraEnvironment = VideoFormatEnvironment(pal);
        // The page video goes in on standard input, and the menu VOB with its subpictures comes
        // out on standard output. The first page that fails ends the loop.
        run.standardInput = PageVideo(p);
        run.standardOutput = menuVobs[p];
        if (const int r = RunTool(run, QStringLiteral("spumux"), nullptr); r != DVDIMAGE_DONE)
            return r;
    }
    return DVDIMAGE_DONE;
}

int DvdImageBuilder::FinishFileSet(int step, int steps) {
    const QString dvd = DvdFolder();
    // The AUDIO_TS folder is created without checking the result. The presence of VIDEO_TS.IFO
    // alone decides success.
    QDir().mkpath(QDir(dvd).filePath(QStringLiteral("AUDIO_TS")));
    if (!QFileInfo(QDir(dvd).filePath(QStringLiteral("VIDEO_TS/VIDEO_TS.IFO"))).isFile())
        return Fail(QStringLiteral("dvdauthor ended without writing VIDEO_TS.IFO"));
    Report(100, step, steps);
    return DVDIMAGE_DONE;
}

int DvdImageBuilder::Build() {
    if (outputFolder.isEmpty())
        return Fail(QStringLiteral("no output folder set"));
    // A description without CreateMenuImages still supplies the titles from its buttons, but the
    // disc is built without a menu.
    const bool withMenu = menu && menuImages;
    QStringList titles;
    if (menu) {
        for (const MenuIniButton& b : menu->buttons)
            titles << b.file;
    } else if (!menuVideo.isEmpty()) {
        titles << menuVideo;
    }
    if (titles.isEmpty())
        return Fail(QStringLiteral("nothing to author: no menu description and no video"));
    std::vector<DvdImageProgress::Input> inputs;
    for (const QString& t : titles) {
        const QFileInfo fi(t);
        if (!fi.isFile())
            return Fail(QStringLiteral("video not found: %1").arg(t));
        inputs.push_back({t, double(fi.size())});
    }
    // With a menu, pal was set by CreateMenuImages. Otherwise the first title decides, and an
    // unreadable one counts as PAL.
    if (!menu) {
        const int lines = VideoLines(titles.first());
        pal = lines != 480;
    }
    const QString work = WorkFolder();
    const QString dvd = DvdFolder();
    QStringList menuVobs;
    if (withMenu) {
        for (int p = 0; p < int(menu->pages.size()); ++p) {
            if (!QFileInfo(PageVideo(p)).isFile())
                return Fail(QStringLiteral("menu video not found: %1").arg(PageVideo(p)));
            menuVobs << PageFile(QStringLiteral("menu.mpg"), p);
        }
    }
    if (titlePass) {
        // The early pass is reused only for a menu disc that matches it in every respect.
        if (withMenu && titles == titlePass->titles && PageSizes() == titlePass->pageSizes && pal == titlePass->pal &&
            menuFlow == titlePass->menuFlow)
            return BuildAfterTitles(menuVobs);
        DropTitlePass(); // authored for another disc: this one is built in one pass
        // A stop raised while the old pass was being dropped ends the build before any new work
        // starts.
        if (stop.IsCancelled())
            return DVDIMAGE_STOPPED;
    }
    if (!QDir().mkpath(work) || !QDir().mkpath(dvd))
        return Fail(QStringLiteral("cannot create %1").arg(dvd));
    // dvdauthor adds to whatever is already in VIDEO_TS, so the folder is emptied first.
    EmptyDirNoFollow(QDir(dvd).filePath(QStringLiteral("VIDEO_TS")));
    const QStringList env = VideoFormatEnvironment(pal);
    // With a menu, step 0 is spumux and step 1 is dvdauthor. Without a menu, dvdauthor is the
    // single step 0.
    const int steps = withMenu ? 2 : 1;
    int step = 0;

    if (withMenu) {
        // dvdauthor reads the menus after the titles.
        for (int p = 0; p < menuVobs.size(); ++p)
            inputs.push_back({menuVobs[p], double(QFileInfo(PageVideo(p)).size())});
        Report(0, step, steps);
        if (int r = MuxMenu(menuVobs); r != DVDIMAGE_DONE)
            return r;
        Report(100, step, steps);
        ++step;
    }

    Subtitled subtitled;
    QString subtitleError;
    if (const int r = AddSubtitles(titles, stop, subtitled, subtitleError); r != DVDIMAGE_DONE)
        return r == DVDIMAGE_FAILED ? Fail(subtitleError) : r;
    const QString xmlPath = QDir(work).filePath(QStringLiteral("dvd.xml"));
    // A disc without a menu gets an empty page list.
    if (!WriteText(xmlPath, DvdAuthorXml(MenuPagesXml(withMenu ? PageSizes() : std::vector<int>(), menuVobs,
                                                      menuFlow.playAll),
                                         DescribeTitles(titles, subtitled), pal, menuFlow.flow)))
        return Fail(QStringLiteral("cannot write %1").arg(xmlPath));
    Report(0, step, steps);
    DvdImageProgress progress(inputs);
    DvdToolRun run;
    run.arguments = {QStringLiteral("dvdauthor"), QStringLiteral("-o"), dvd, QStringLiteral("-x"), xmlPath};
    run.extraEnvironment = env;
    const int thisStep = step;
    if (int r = RunTool(run, QStringLiteral("dvdauthor"),
                        [&](const QString& line) {
                            const double p = progress.Feed(line);
                            if (p >= 0)
                                Report(float(p), thisStep, steps);
                        });
        r != DVDIMAGE_DONE)
        return r;
    return FinishFileSet(step, steps);
}

int DVDImageBuild_BuildDVD(DVDImageBuildHandle builder) {
    if (!builder)
        return DVDIMAGE_FAILED;
    // Clearing the error first means GetLastError shows only this build's failure.
    builder->lastError.clear();
    const int r = builder->Build();
    // The work folder is removed on every result. A build that did not finish also leaves VIDEO_TS
    // empty.
    if (!builder->outputFolder.isEmpty()) {
        RemoveTreeNoFollow(builder->WorkFolder());
        if (r != DVDIMAGE_DONE)
            EmptyDirNoFollow(QDir(builder->DvdFolder()).filePath(QStringLiteral("VIDEO_TS")));
    }
    builder->menuImages = false; // the pictures went with the work folder
    return r;
}

void DVDImageBuild_StopBuildDVD(DVDImageBuildHandle builder) {
    if (!builder)
        return;
    // The builder's token is raised before the lock is taken, so later steps of BuildDVD see the
    // stop even when no pass exists.
    builder->stop.Cancel();
    std::lock_guard lock(builder->passMutex);
    if (builder->titlePass)
        builder->titlePass->stop.Cancel();
}

int DVDImageBuild_StartTitles(DVDImageBuildHandle builder, const char* const* paths, int count,
                              const int* pageSizes, int pageCount) {
    // The call is refused with 0 for a null list, no titles, no output folder, or a pass already
    // running.
    if (!builder || !paths || count < 1 || builder->outputFolder.isEmpty() || builder->titlePass)
        return 0;
    auto pass = std::make_unique<TitlePass>();
    if (pageSizes && pageCount > 0)
        pass->pageSizes.assign(pageSizes, pageSizes + pageCount);
    else
        pass->pageSizes = {count};
    int onPages = 0;
    for (int n : pass->pageSizes) {
        if (n < 1)
            return 0;
        onPages += n;
    }
    // The page sizes must add up to the title count. For example, {4,2} suits 6 titles, but 5
    // titles gets 0.
    if (onPages != count)
        return 0;
    for (int i = 0; i < count; ++i) {
        const QString t = FromPath(paths[i]);
        // This call sets no lastError for a missing file.
        if (!QFileInfo(t).isFile())
            return 0; // BuildDVD reports it
        pass->titles << t;
    }
    pass->pal = VideoLines(pass->titles.first()) != 480;
    // The flow is copied now, so a later SetMenuFlow that changes it makes BuildDVD drop this
    // pass.
    pass->menuFlow = builder->menuFlow;
    const QString dvd = builder->DvdFolder();
    if (!QDir().mkpath(builder->WorkFolder()) || !QDir().mkpath(dvd))
        return 0;
    EmptyDirNoFollow(QDir(dvd).filePath(QStringLiteral("VIDEO_TS"))); // dvdauthor adds to what is there
    for (int p = 0; p < int(pass->pageSizes.size()); ++p) {
        // There is one pipe per page, named "menu pipe.mpg", then "menu pipe 2.mpg", and so on.
        const QString pipe = builder->PageFile(QStringLiteral("menu pipe.mpg"), p);
        QFile::remove(pipe);
        QString error;
        pass->menus.push_back(std::make_unique<MenuPipe>());
        if (!pass->menus.back()->Create(pipe, error)) {
            WriteLog(L"DVDImageBuild: %s", error);
            return 0;
        }
    }
    // A stop raised before the pass existed is passed on to it.
    if (builder->stop.IsCancelled())
        pass->stop.Cancel();
    // The raw pointer stays usable after the move. The pass is made visible to StopBuildDVD before
    // its thread starts.
    TitlePass* p = pass.get();
    {
        std::lock_guard lock(builder->passMutex);
        builder->titlePass = std::move(pass);
    }
    p->thread = std::thread([builder, p] { builder->AuthorTitles(*p); });
    return 1;
}

int DVDImageBuild_SetMenuFlow(DVDImageBuildHandle builder, int playAll, int afterTitleNext, int loop, int wideMenu) {
    if (!builder)
        return 0;
    // Any nonzero argument means true.
    builder->menuFlow.playAll = playAll != 0;
    builder->menuFlow.flow = {afterTitleNext != 0, loop != 0, wideMenu != 0};
    return 1;
}

bool DVDImageBuild_IsWideVideo(const char* path) {
    // A file that cannot be read, or that has no header, reads as not wide.
    return ReadMpegPicture(FromPath(path)).wide;
}

const char* DVDImageBuild_GetLastError(DVDImageBuildHandle builder) {
    // The text belongs to the builder and changes with the next failure. A null handle gives an
    // empty string.
    return builder ? builder->lastError.c_str() : "";
}
