#pragma once
// The DVD imaging library: builds a DVD-Video file set (DVD/VIDEO_TS and DVD/AUDIO_TS below an
// output folder) with dvdauthor, and the menu's button pictures with spumux.
//
// With a menu description loaded (LoadINI, two or more videos): a title menu in the video
// manager, shown first, whose buttons jump to title N, on one page or several with Previous
// and Next buttons; every title returns to its page of the menu at its end. Without one: the menu video set by SetMenuMPEGFilename is the only title and the
// disc starts playing it.
//
// Paths are 8-bit (UTF-8). Calls taking a handle return 0 on a bad handle.
//
// Thread contract: one builder is used by one thread at a time, except StopBuildDVD, which
// any thread may call while BuildDVD or the titles started by StartTitles run. The progress
// callback runs on the thread that called BuildDVD, or on the titles' own thread; never on
// two at once.
#include "disc/SubtitleMux.h"

struct DvdImageBuilder;
using DVDImageBuildHandle = DvdImageBuilder*; // 0 when none

// percent 0..100 of the current step, step index from 0, step count.
using DVDImageBuildProgressFn = void (*)(void* context, float percent, int step, int stepCount);

// Results of DVDImageBuild_BuildDVD.
enum DVDImageBuildResult : int {
    DVDIMAGE_DONE = 0,
    DVDIMAGE_STOPPED = 1, // StopBuildDVD ended it; the half-built VIDEO_TS was emptied
    DVDIMAGE_FAILED = 2,  // see DVDImageBuild_GetLastError; the half-built VIDEO_TS was emptied
};

DVDImageBuildHandle DVDImageBuild_Create();
void DVDImageBuild_Destory(DVDImageBuildHandle builder);
void DVDImageBuild_SetProgressCallback(DVDImageBuildHandle builder, DVDImageBuildProgressFn fn, void* context);
// The menu video (after LoadINI: the description's menu video is used unless this is set
// later); without a description, the one title.
int DVDImageBuild_SetMenuMPEGFilename(DVDImageBuildHandle builder, const char* path);
// Reads "vizavivura.ini". Non-zero when it is a valid description.
int DVDImageBuild_LoadINI(DVDImageBuildHandle builder, const char* path);
// Where the chapters of the title made from the video `path` start, in seconds from its
// start (the first at 0); without it, or with fewer than two, the title is one chapter.
// Titles of 16:9 pictures are marked so by themselves. Set before StartTitles.
int DVDImageBuild_SetChapters(DVDImageBuildHandle builder, const char* path, const double* starts, int count);
// The audio languages and subtitle tracks of the title made from the video `path` (its
// audio streams are already in it, in that order). Subtitles are drawn and multiplexed into a
// copy of the video in the build's work folder; a track that cannot be read is left out
// (logged). Set before StartTitles.
int DVDImageBuild_SetTitleTracks(DVDImageBuildHandle builder, const char* path, const DvdTitleTracks& tracks);
// The folder below which "DVD/VIDEO_TS" and "DVD/AUDIO_TS" are written; its
// "DVD authoring" subfolder holds the intermediate files of a build (removed after it).
int DVDImageBuild_SetOutputFolder(DVDImageBuildHandle builder, const char* path);
// Draws the buttons' highlight and select pictures from the description's areas. Non-zero on
// success; without it, BuildDVD makes a disc that plays the titles one after another.
int DVDImageBuild_CreateMenuImages(DVDImageBuildHandle builder);
// Starts authoring the titles at once, on a thread of its own, while the caller makes the
// menu: each title will return to the title menu at its end. Needs the output folder; empties
// its VIDEO_TS. BuildDVD then adds the menu to them, provided the menu description lists the
// same files in the same order and its button pictures were made; otherwise BuildDVD stops
// this pass and builds the disc in one pass as it would without it. Destroying the builder
// without building stops it and removes what it wrote. Non-zero when started; 0 (nothing
// started) when a file is missing, the output folder is not set or titles were started before.
// A menu of several pages gives the number of videos on each page (`pageCount` numbers
// adding up to `count`, in list order); without them the menu has one page.
int DVDImageBuild_StartTitles(DVDImageBuildHandle builder, const char* const* paths, int count,
                              const int* pageSizes = nullptr, int pageCount = 0);
// How the disc with a menu plays (set before StartTitles; LoadINI sets it from the
// description too): a Play all button on every page, a title's end starting the next title,
// menus that loop with their sound, 16:9 menu pictures. Non-zero on success.
int DVDImageBuild_SetMenuFlow(DVDImageBuildHandle builder, int playAll, int afterTitleNext, int loop, int wideMenu);
// Builds the file set; returns when finished or stopped (a DVDImageBuildResult).
int DVDImageBuild_BuildDVD(DVDImageBuildHandle builder);
void DVDImageBuild_StopBuildDVD(DVDImageBuildHandle builder);
// True when the first sequence header of the MPEG video `path` says its picture is 16:9.
bool DVDImageBuild_IsWideVideo(const char* path);
// English text of the last failure of this builder ("" when none).
const char* DVDImageBuild_GetLastError(DVDImageBuildHandle builder);
