#include "formats/OutputFormatKinds.h"

// Each kind starts with its own defaults; the page resource numbers identify the pages.
CPageAVI_Ffmpeg::CPageAVI_Ffmpeg() : OutputFormat(kFormatAVI, 180) {
    ResetToDefaults();
}
CPageMPEG_Ffmpeg::CPageMPEG_Ffmpeg() : OutputFormat(kFormatMPEG, 182) {
    ResetToDefaults();
}
CPageWMV_Ffmpeg::CPageWMV_Ffmpeg() : OutputFormat(kFormatWMV, 186) {
    ResetToDefaults();
}
CPageRM_Ffmpeg::CPageRM_Ffmpeg() : OutputFormat(kFormatRM, 183) {
    ResetToDefaults();
}
CPageDVD_Ffmpeg::CPageDVD_Ffmpeg() : OutputFormat(kFormatDVD, 181) {
    ResetToDefaults();
}
CPageVCD_Ffmpeg::CPageVCD_Ffmpeg() : OutputFormat(kFormatVCD, 184) {
    ResetToDefaults();
}
CPageSVCD_Ffmpeg::CPageSVCD_Ffmpeg() : OutputFormat(kFormatSVCD, 185) {
    ResetToDefaults();
}
