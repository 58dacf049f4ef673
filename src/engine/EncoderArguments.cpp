/*
 * Builds the encoder's command line once as a list of EncoderOption records, then renders that
 * list two ways: as the argument vector the process gets and as the padded text the log shows.
 * EncoderOptions picks between general mode and disc mode. In general mode each set parameter
 * becomes its own option. Disc mode is led by -target, and a DVD target also gets audio,
 * interlace, peak-rate and pass options. EncoderPassNumbers decides between one run and two.
 * WithOutputDescriptor edits a rendered vector so the output goes to a descriptor path.
 */
#include "engine/EncoderArguments.h"

#include <cwchar>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// A null pointer gives an empty QString.
QString Text(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }

// Only the exact kind "dvd" matches; "vcd", "svcd" and general mode (null) all fail this test.
bool IsDvd(const EncodingParameters& p) { return p.targetKind && std::wcscmp(p.targetKind, L"dvd") == 0; }

// An interlaced picture stays so, its fields in the source's order; two passes use the
// encoder's better decisions (B-frames, trellis quantisation, rate-distortion macroblock
// decision), measured as the best at DVD rates; the peak keeps all streams inside the mux rate.
void AddDvdVideoOptions(std::vector<EncoderOption>& options, const EncodingParameters& p, const EncoderPass& pass) {
    // Every DVD option gets blankAfter, so the log text keeps a blank after each value.
    const auto add = [&options](const char* keyword, const QString& value) {
        options.push_back({QLatin1String(keyword), value, false, true});
    };
    // kProgressive adds none of the interlace options; only the two interlaced orders do.
    if (p.fieldOrder == kTopFieldFirst || p.fieldOrder == kBottomFieldFirst) {
        add("-flags", QStringLiteral("+ilme+ildct"));
        add("-alternate_scan", QStringLiteral("1"));
        add("-top", p.fieldOrder == kTopFieldFirst ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (p.videoPeakRate > 0)
        add("-maxrate", QString::number(p.videoPeakRate));
    if (!p.twoPass)
        return;
    add("-bf", QStringLiteral("2"));
    add("-trellis", QStringLiteral("1"));
    add("-mbd", QStringLiteral("rd"));
    // Pass 0 with twoPass set still gets the better settings, but no -pass and no log file, so the
    // encoder runs once.
    if (pass.number == 1 || pass.number == 2) {
        add("-pass", QString::number(pass.number));
        // The log prefix is a path: a relative one gets "./" in the vector and quotes in the text.
        options.push_back({QStringLiteral("-passlogfile"), pass.logPrefix, true, true});
    }
    // The value is empty, so the vector holds only the keyword "-an".
    if (pass.number == 1)
        add("-an", QString());
}

} // namespace

// Two passes only for a DVD; twoPass on a VCD, SVCD or general target still gives the single pass
// {0}.
std::vector<int> EncoderPassNumbers(const EncodingParameters& p) {
    if (IsDvd(p) && p.twoPass)
        return {1, 2};
    return {0};
}

QStringList PassLogFiles(const QString& logPrefix) {
    return {logPrefix + QStringLiteral("-0.log"), logPrefix + QStringLiteral("-0.log.mbtree"),
            logPrefix + QStringLiteral("-0.log.temp"), logPrefix + QStringLiteral("-0.log.mbtree.temp")};
}

std::vector<EncoderOption> EncoderOptions(const EncodingParameters& p, const QString& inputPath,
                                          const QString& outputPath, const QString& videoFilter,
                                          const EncoderPass& pass) {
    std::vector<EncoderOption> options;
    const auto add = [&options](const char* keyword, const QString& value, bool blankAfter = false) {
        options.push_back({QLatin1String(keyword), value, false, blankAfter});
    };
    // The input comes first and is a path, so it is quoted in the text and given "./" in the
    // vector when relative.
    options.push_back({QStringLiteral("-i"), inputPath, true, false});
    const QString size = QString::number(p.width) + QLatin1Char('x') + QString::number(p.height);
    // A size is written only when both sides are above 0; for example 720x0 keeps the input size.
    const bool hasSize = p.width > 0 && p.height > 0;
    if (!p.targetKind) {
        if (p.format)
            add("-f", Text(p.format));
        if (p.videoCodec)
            add("-vcodec", Text(p.videoCodec));
        if (p.videoTag)
            add("-vtag", Text(p.videoTag));
        if (p.videoBitRate != 0)
            add("-vb", QString::number(p.videoBitRate));
        // Both parts go out as given; for example 30000 and 1001 give "-r 30000/1001".
        if (p.frameRateNum != 0)
            add("-r", QString::number(p.frameRateNum) + QLatin1Char('/') + QString::number(p.frameRateDen));
        // A qualityScale of 0 or 1 writes no -qscale.
        if (p.qualityScale > 1)
            add("-qscale", QString::number(p.qualityScale), true);
        if (p.audioCodec)
            add("-acodec", Text(p.audioCodec));
        if (p.channels != 0)
            add("-ac", QString::number(p.channels));
        if (p.audioBitRate != 0)
            add("-ab", QString::number(p.audioBitRate));
        if (hasSize)
            add("-s", size);
    } else {
        // A disc target: the encoder's preset does the rest.
        add("-target", Text(p.videoCodec), true);
        if (hasSize)
            add("-s", size, true);
        if (p.qualityScale > 1)
            add("-qscale", QString::number(p.qualityScale), true);
        if (p.aspect)
            add("-aspect", Text(p.aspect), true);
        // An empty filter writes no -vf.
        if (!videoFilter.isEmpty())
            add("-vf", videoFilter, true);
        if (p.channels != 0)
            add("-ac", QString::number(p.channels), true);
        // The encoder's DVD target sets the video bit rate per stream, which a plain "-vb"
        // does not override: the vector names the video stream's rate itself.
        if (IsDvd(p) && p.videoBitRate != 0)
            options.push_back({QStringLiteral("-vb"), QString::number(p.videoBitRate), false, true, QStringLiteral("-b:v")});
        // Only a DVD passes its own audio codec and rate; VCD and SVCD keep what the target sets.
        if (IsDvd(p) && p.audioCodec)
            add("-acodec", Text(p.audioCodec), true);
        if (IsDvd(p) && p.audioBitRate != 0)
            add("-ab", QString::number(p.audioBitRate), true);
        if (IsDvd(p))
            AddDvdVideoOptions(options, p, pass);
    }
    // Only pass 1 of a two-pass DVD sends its output to kFirstPassOutput; pass 2 and single runs
    // write outputPath. "-y" stays last so that WithOutputDescriptor can find the output after it.
    const bool firstPass = IsDvd(p) && p.twoPass && pass.number == 1;
    options.push_back({QStringLiteral("-y"), firstPass ? QString::fromLatin1(kFirstPassOutput) : outputPath, true, false});
    return options;
}

QStringList EncoderArgumentVector(const std::vector<EncoderOption>& options) {
    QStringList args;
    for (const EncoderOption& o : options) {
        // The vector may use a different keyword from the text; for example, the DVD video rate
        // shows as "-vb" in the log but goes out as "-b:v".
        args << (o.vectorKeyword.isEmpty() ? o.keyword : o.vectorKeyword);
        if (o.isPath)
            args << EncoderPathArgument(o.value);
        else if (!o.value.isEmpty()) // a switch ("-an") has no value
            args << o.value;
    }
    return args;
}

QString EncoderCommandText(const std::vector<EncoderOption>& options) {
    QString line;
    for (const EncoderOption& o : options) {
        // A blank plus the keyword is padded to 11 characters, so " -i" gets eight blanks. Longer
        // ones such as " -passlogfile" are kept whole, not cut.
        line += (QLatin1Char(' ') + o.keyword).leftJustified(11, QLatin1Char(' '));
        line += o.isPath ? QLatin1Char('"') + o.value + QLatin1Char('"') : o.value;
        if (o.blankAfter)
            line += QLatin1Char(' ');
    }
    return line;
}

QString EncoderPathArgument(const QString& path) {
    // An absolute path passes unchanged, so kFirstPassOutput and descriptor paths stay as they
    // are. "clip.avi" becomes "./clip.avi" and "-x.avi" becomes "./-x.avi".
    if (path.startsWith(QLatin1Char('/')))
        return path;
    return QStringLiteral("./") + path;
}

QString MuxerForFileName(const QString& fileName) {
    // The C API takes bytes, so the name goes in as UTF-8. Only the file name drives the guess; no
    // short name or MIME type is given.
    const QByteArray name = fileName.toUtf8();
    const AVOutputFormat* format = av_guess_format(nullptr, name.constData(), nullptr);
    if (!format || !format->name)
        return {};
    // Some muxers have several names ("matroska,webm"): the first one is the one to ask for.
    return QString::fromLatin1(format->name).section(QLatin1Char(','), 0, 0);
}

QStringList WithOutputDescriptor(QStringList arguments, const QString& fdPath, const QString& finalPath) {
    // The output is the element after the last "-y". With no "-y", or nothing after it, the vector
    // comes back unchanged.
    const qsizetype output = arguments.lastIndexOf(QStringLiteral("-y"));
    if (output < 0 || output + 1 >= arguments.size())
        return arguments;
    arguments[output + 1] = fdPath;
    // An explicit format or disc target already names the muxer. Otherwise the descriptor path has
    // no extension to guess from, so the final name's extension is used.
    if (!arguments.contains(QStringLiteral("-f")) && !arguments.contains(QStringLiteral("-target"))) {
        const QString muxer = MuxerForFileName(finalPath);
        if (!muxer.isEmpty())
            arguments.insert(output, muxer), arguments.insert(output, QStringLiteral("-f"));
    }
    return arguments;
}
