#pragma once
// The seven output formats, one class each, in the order of the output format index.
#include "formats/OutputFormat.h"

class CPageAVI_Ffmpeg : public OutputFormat {
public:
    CPageAVI_Ffmpeg();
};

class CPageMPEG_Ffmpeg : public OutputFormat {
public:
    CPageMPEG_Ffmpeg();
};

class CPageWMV_Ffmpeg : public OutputFormat {
public:
    CPageWMV_Ffmpeg();
};

class CPageRM_Ffmpeg : public OutputFormat {
public:
    CPageRM_Ffmpeg();
};

class CPageDVD_Ffmpeg : public OutputFormat {
public:
    CPageDVD_Ffmpeg();
};

class CPageVCD_Ffmpeg : public OutputFormat {
public:
    CPageVCD_Ffmpeg();
};

class CPageSVCD_Ffmpeg : public OutputFormat {
public:
    CPageSVCD_Ffmpeg();
};
