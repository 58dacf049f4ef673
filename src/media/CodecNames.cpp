/*
 * Turns an FFmpeg codec id into the name shown for a file's video codec. A fixed table pairs ids
 * with display names and is searched first, so listed codecs keep those names even where the
 * library's own short names differ. Only ids absent from it fall back to the library, which names
 * video codecs and turns everything else away. The table is a constant in an anonymous namespace,
 * searched linearly on each call.
 */
#include "media/CodecNames.h"

#include "shell/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// One table row: an FFmpeg codec id and the name shown for it.
struct CodecName {
    AVCodecID id;
    // Static Latin-1 text, converted to a QString on each lookup.
    const char* name;
};

// The names the program has always shown, keyed by the codec's identity. Three codecs of
// the old list (XvMC MPEG-2, "XVID" and "FFH264") have no id of their own any more: such
// streams now report MPEG2VIDEO, MPEG4 and H264.
constexpr CodecName kCodecNames[] = {
    {AV_CODEC_ID_MPEG1VIDEO, "MPEG1VIDEO"},
    {AV_CODEC_ID_MPEG2VIDEO, "MPEG2VIDEO"},
    {AV_CODEC_ID_H261, "H261"},
    {AV_CODEC_ID_H263, "H263"},
    {AV_CODEC_ID_RV10, "RV10"},
    {AV_CODEC_ID_RV20, "RV20"},
    {AV_CODEC_ID_MJPEG, "MJPEG"},
    {AV_CODEC_ID_MJPEGB, "MJPEGB"},
    {AV_CODEC_ID_LJPEG, "LJPEG"},
    {AV_CODEC_ID_SP5X, "SP5X"},
    {AV_CODEC_ID_JPEGLS, "JPEGLS"},
    {AV_CODEC_ID_MPEG4, "MPEG4"},
    {AV_CODEC_ID_RAWVIDEO, "RAWVIDEO"},
    {AV_CODEC_ID_MSMPEG4V1, "MSMPEG4V1"},
    {AV_CODEC_ID_MSMPEG4V2, "MSMPEG4V2"},
    {AV_CODEC_ID_MSMPEG4V3, "MSMPEG4V3"},
    {AV_CODEC_ID_WMV1, "WMV1"},
    {AV_CODEC_ID_WMV2, "WMV2"},
    {AV_CODEC_ID_H263P, "H263P"},
    {AV_CODEC_ID_H263I, "H263I"},
    {AV_CODEC_ID_FLV1, "FLV1"},
    {AV_CODEC_ID_SVQ1, "SVQ1"},
    {AV_CODEC_ID_SVQ3, "SVQ3"},
    {AV_CODEC_ID_DVVIDEO, "DVVIDEO"},
    {AV_CODEC_ID_HUFFYUV, "HUFFYUV"},
    {AV_CODEC_ID_CYUV, "CYUV"},
    {AV_CODEC_ID_H264, "H264"},
    {AV_CODEC_ID_INDEO3, "INDEO3"},
    {AV_CODEC_ID_VP3, "VP3"},
    {AV_CODEC_ID_THEORA, "THEORA"},
    {AV_CODEC_ID_ASV1, "ASV1"},
    {AV_CODEC_ID_ASV2, "ASV2"},
    {AV_CODEC_ID_FFV1, "FFV1"},
    {AV_CODEC_ID_4XM, "4XM"},
    {AV_CODEC_ID_VCR1, "VCR1"},
    {AV_CODEC_ID_CLJR, "CLJR"},
    {AV_CODEC_ID_MDEC, "MDEC"},
    {AV_CODEC_ID_ROQ, "ROQ"},
    {AV_CODEC_ID_INTERPLAY_VIDEO, "INTERPLAY"},
    {AV_CODEC_ID_XAN_WC3, "XAN WC3"},
    {AV_CODEC_ID_XAN_WC4, "XAN WC4"},
    {AV_CODEC_ID_RPZA, "RPZA"},
    {AV_CODEC_ID_CINEPAK, "CINEPAK"},
    {AV_CODEC_ID_WS_VQA, "WS VQA"},
    {AV_CODEC_ID_MSRLE, "MSRLE"},
    {AV_CODEC_ID_MSVIDEO1, "MSVIDEO1"},
    {AV_CODEC_ID_IDCIN, "IDCIN"},
    {AV_CODEC_ID_8BPS, "8BPS"},
    {AV_CODEC_ID_SMC, "SMC"},
    {AV_CODEC_ID_FLIC, "FLIC"},
    {AV_CODEC_ID_TRUEMOTION1, "TRUEMOTION1"},
    {AV_CODEC_ID_VMDVIDEO, "VMDVIDEO"},
    {AV_CODEC_ID_MSZH, "MSZH"},
    {AV_CODEC_ID_ZLIB, "ZLIB"},
    {AV_CODEC_ID_QTRLE, "QTRLE"},
    {AV_CODEC_ID_SNOW, "SNOW"},
    {AV_CODEC_ID_TSCC, "TSCC"},
    {AV_CODEC_ID_ULTI, "ULTI"},
    {AV_CODEC_ID_QDRAW, "QDRAW"},
    {AV_CODEC_ID_VIXL, "VIXL"},
    {AV_CODEC_ID_QPEG, "QPEG"},
    {AV_CODEC_ID_PNG, "PNG"},
    {AV_CODEC_ID_PPM, "PPM"},
    {AV_CODEC_ID_PBM, "PBM"},
    {AV_CODEC_ID_PGM, "PGM"},
    {AV_CODEC_ID_PGMYUV, "PGMYUV"},
    {AV_CODEC_ID_PAM, "PAM"},
    {AV_CODEC_ID_FFVHUFF, "FFVHUFF"},
    {AV_CODEC_ID_RV30, "RV30"},
    {AV_CODEC_ID_RV40, "RV40"},
    {AV_CODEC_ID_VC1, "VC1"},
    {AV_CODEC_ID_WMV3, "WMV3"},
    {AV_CODEC_ID_LOCO, "LOCO"},
    {AV_CODEC_ID_WNV1, "WNV1"},
    {AV_CODEC_ID_AASC, "AASC"},
    {AV_CODEC_ID_INDEO2, "INDEO2"},
    {AV_CODEC_ID_FRAPS, "FRAPS"},
    {AV_CODEC_ID_TRUEMOTION2, "TRUEMOTION2"},
    {AV_CODEC_ID_BMP, "BMP"},
    {AV_CODEC_ID_CSCD, "CSCD"},
    {AV_CODEC_ID_MMVIDEO, "MMVIDEO"},
    {AV_CODEC_ID_ZMBV, "ZMBV"},
    {AV_CODEC_ID_AVS, "AVS"},
    {AV_CODEC_ID_SMACKVIDEO, "SMACKVIDEO"},
    {AV_CODEC_ID_NUV, "NUV"},
    {AV_CODEC_ID_KMVC, "KMVC"},
    {AV_CODEC_ID_FLASHSV, "FLASHSV"},
    {AV_CODEC_ID_CAVS, "CAVS"},
    {AV_CODEC_ID_JPEG2000, "JPEG2000"},
    {AV_CODEC_ID_VMNC, "VMNC"},
    {AV_CODEC_ID_VP5, "VP5"},
    {AV_CODEC_ID_VP6, "VP6"},
    {AV_CODEC_ID_VP6F, "VP6F"},
    {AV_CODEC_ID_TARGA, "TARGA"},
    {AV_CODEC_ID_DSICINVIDEO, "DSICINVIDEO"},
    {AV_CODEC_ID_TIERTEXSEQVIDEO, "TIERTEXSEQVIDEO"},
    {AV_CODEC_ID_TIFF, "TIFF"},
    {AV_CODEC_ID_GIF, "GIF"},
    {AV_CODEC_ID_DXA, "DXA"},
    {AV_CODEC_ID_DNXHD, "DNXHD"},
    {AV_CODEC_ID_THP, "THP"},
    {AV_CODEC_ID_SGI, "SGI"},
    {AV_CODEC_ID_C93, "C93"},
    {AV_CODEC_ID_BETHSOFTVID, "BETHSOFTVID"},
    {AV_CODEC_ID_PTX, "PTX"},
    {AV_CODEC_ID_TXD, "TXD"},
    {AV_CODEC_ID_VP6A, "VP6A"},
    {AV_CODEC_ID_AMV, "AMV"},
    {AV_CODEC_ID_VB, "VB"},
    {AV_CODEC_ID_PCX, "PCX"},
    {AV_CODEC_ID_SUNRAST, "SUNRAST"},
    {AV_CODEC_ID_INDEO4, "INDEO4"},
    {AV_CODEC_ID_INDEO5, "INDEO5"},
    {AV_CODEC_ID_MIMIC, "MIMIC"},
    {AV_CODEC_ID_RL2, "RL2"},
    {AV_CODEC_ID_8SVX_EXP, "8SVX EXP"},
    {AV_CODEC_ID_8SVX_FIB, "8SVX FIB"},
    {AV_CODEC_ID_ESCAPE124, "ESCAPE124"},
    {AV_CODEC_ID_DIRAC, "DIRAC"},
    {AV_CODEC_ID_BFI, "BFI"},
    {AV_CODEC_ID_CMV, "CMV"},
    {AV_CODEC_ID_MOTIONPIXELS, "MOTIONPIXELS"},
    {AV_CODEC_ID_TGV, "TGV"},
    {AV_CODEC_ID_TGQ, "TGQ"},
    {AV_CODEC_ID_TQI, "TQI"},
};

} // namespace

QString CodecIDToString(unsigned int codecId) {
    WriteLog(L"CTrovikVideoConverter1Dlg::CodecIDToString");
    // The caller passes a raw AVCodecID value; the cast makes it comparable with the table's ids.
    const auto id = static_cast<AVCodecID>(codecId);
    // No codec at all is named like an unrecognised one.
    if (id == AV_CODEC_ID_NONE)
        return QStringLiteral("Unknown");
    // Linear search that returns the first match. E.g. AV_CODEC_ID_INTERPLAY_VIDEO gives
    // "INTERPLAY" and AV_CODEC_ID_XAN_WC3 gives "XAN WC3", with a space.
    for (const CodecName& entry : kCodecNames)
        if (entry.id == id)
            return QString::fromLatin1(entry.name);
    // Video codecs newer than the list (HEVC, VP9, AV1, ProRes ...) show their short name.
    if (avcodec_get_type(id) != AVMEDIA_TYPE_VIDEO)
        return QStringLiteral("Unknown");
    // avcodec_get_type gives AVMEDIA_TYPE_UNKNOWN for an id FFmpeg does not know, so such ids and
    // audio, subtitle or data codecs were already turned away above; only a known video codec
    // reaches the library's name lookup.
    const char* shortName = avcodec_get_name(id);
    // A null or empty short name still falls back to "Unknown" rather than giving an empty name.
    if (!shortName || !*shortName)
        return QStringLiteral("Unknown");
    // The library's short names are lower case; upper-casing matches the table's style, e.g.
    // "hevc" becomes "HEVC" and "vp9" becomes "VP9".
    return QString::fromUtf8(shortName).toUpper();
}
