// The refresh step of the preview player, on the surface's thread: shows each picture
// at its presentation time, draws the oscilloscope for files without pictures, sends
// the position message and notices the end of the file.
#include "media/player/Oscilloscope.h"
#include "media/player/PlayerState.h"
#include "media/player/VideoPlayer.h"
#include "shell/Log.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/time.h>
}

#include <algorithm>
#include <cmath>

void CVideoPlayer::OnRefresh(int tag) {
    if (tag != m_openTag || !m_state)
        return;
    PlayerState& s = *m_state;
    const int run = s.serial;
    if (run != s.clockSerial) {
        // A seek was carried out: the position is its target until the first picture.
        s.clockSerial = run;
        s.videoCurrentPts = double(s.seekDoneTarget) / AV_TIME_BASE;
        s.videoCurrentPtsTime = av_gettime();
    }
    if (s.videoStream >= 0) {
        QImage picture;
        double pts = 0;
        int serial = 0;
        bool have = false;
        {
            std::lock_guard lock(s.pictureMutex);
            if (s.slot.full && s.slot.serial != s.serial) {
                // decoded before the last seek: dropped unseen
                s.slot.full = false;
                s.pictureCond.notify_all();
            } else if (s.slot.full) {
                picture = s.slot.image;
                pts = s.slot.pts;
                serial = s.slot.serial;
                have = true;
            }
        }
        if (!have) {
            // While paused the decoder rests, so waiting for its next picture need not
            // be as eager as while playing.
            ScheduleRefresh(s.paused && s.firstPictureQueued ? 10 : 1);
            ReportEndIfFinished();
            return;
        }
        s.videoCurrentPts = pts;
        s.videoCurrentPtsTime = av_gettime();
        const bool newRun = serial != s.displaySerial;
        s.displaySerial = serial;
        const double delay = ComputePictureDelay(pts, newRun);
        ScheduleRefresh(int(delay * 1000 + 0.5));
        {
            // The picture is a shared copy now; the decoder may go on with the next one.
            std::lock_guard lock(s.pictureMutex);
            s.slot.full = false;
            s.pictureCond.notify_all();
        }
        Display(&picture, tag);
    } else if (s.audioStream >= 0) {
        ScheduleRefresh(40);
        if (!ReportEndIfFinished())
            Display(nullptr, tag);
    } else {
        ScheduleRefresh(100);
    }
}

double CVideoPlayer::ComputePictureDelay(double pts, bool newRun) {
    PlayerState& s = *m_state;
    double delay = pts - s.frameLastPts;
    if (newRun) {
        // The first picture after a seek: the distance to the picture before the seek is
        // no frame duration; the timing starts afresh from now.
        delay = s.frameLastDelay;
        s.frameTimer = double(av_gettime()) / 1000000.0;
    } else if (delay <= 0 || delay >= 10.0) {
        delay = s.frameLastDelay;
    } else {
        s.frameLastDelay = delay;
    }
    s.frameLastPts = pts;
    if (s.audioStream >= 0) {
        // Late pictures go out at once, early ones wait twice their time.
        const double diff = pts - AudioClockHeard(s);
        const double threshold = std::max(delay, 0.01);
        if (std::fabs(diff) < 10.0) {
            if (diff <= -threshold)
                delay = 0;
            else if (diff >= threshold)
                delay = 2 * delay;
        }
    }
    s.frameTimer += delay;
    const double actual = s.frameTimer - double(av_gettime()) / 1000000.0;
    return std::max(actual, 0.01);
}

// The last picture of the last whole second may lie short of the duration's whole
// seconds, and no picture may come at all once the video has ended before the sound;
// so the end of the file is noticed from the input and the decoders and sent once as a
// position message with elapsed == total.
bool CVideoPlayer::ReportEndIfFinished() {
    PlayerState& s = *m_state;
    if (s.paused || s.seekRequested)
        return false;
    const int serial = s.serial;
    if (s.endReportedSerial == serial || s.inputEndSerial != serial)
        return false;
    if (s.videoStream >= 0 && s.videoEndSerial != serial)
        return false;
    if (s.audioStream >= 0 && s.audioEndSerial != serial)
        return false;
    s.endReportedSerial = serial;
    WriteLog(L"CVideoPlayer::ReportEndIfFinished %s", s.filePath);
    const int total = std::max(1, TotalSeconds());
    m_surface->OnPlayerPosition(total, total);
    return true;
}

void CVideoPlayer::Display(const QImage* picture, int tag) {
    m_started = true;
    if (!m_state->paused) {
        const int elapsed = int(std::floor(std::max(0.0, GetPlayedTime())));
        m_surface->OnPlayerPosition(elapsed, TotalSeconds());
        if (tag != m_openTag || !m_state)
            return; // the window closed or replaced the file meanwhile
    }
    if (m_state->showAudio)
        m_surface->ShowPicture(DrawOscilloscope());
    else if (picture)
        m_surface->ShowPicture(*picture);
}

QImage CVideoPlayer::DrawOscilloscope() {
    PlayerState& s = *m_state;
    QImage image(s.displayRect.size(), QImage::Format_RGB32);
    const int channels = std::max(1, s.audioChannels);
    std::lock_guard lock(s.sampleMutex);
    if (!s.paused && s.audioRate > 0) {
        // Frames between the newest sample in the ring and the one now being heard.
        int unplayed;
        {
            std::lock_guard clockLock(s.audioClockMutex);
            unplayed = s.audioBufferHasSound ? s.audioBufferSize - s.audioBufferIndex : 0;
        }
        long long behind = unplayed / (2 * channels) + s.audioDeviceBufferBytes / (2 * channels);
        behind -= (av_gettime() - s.audioCallbackTime) * s.audioRate / 1000000;
        // Half the width of samples before that one, and never so close to the newest
        // sample that a whole width could not be drawn.
        behind = std::max<long long>(behind + image.width() / 2, image.width());
        const int from = int((s.sampleRingIndex - behind * channels) % PlayerState::kSampleRingSize +
                             PlayerState::kSampleRingSize) %
                         PlayerState::kSampleRingSize;
        s.lastScopeStart = FindScopeStart(s.sampleRing, from, channels);
    }
    DrawScope(image, s.sampleRing, s.lastScopeStart, channels);
    return image;
}

void CVideoPlayer::ShowBlack() {
    QImage black(m_width, m_height, QImage::Format_RGB32);
    black.fill(Qt::black);
    m_surface->ShowPicture(black);
}
