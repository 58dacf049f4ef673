#pragma once
// Turns dvdauthor's "STAT:" lines into a percentage of its run, from the sizes of the
// video files it reads (in the order it is given them). Reading the files is 0..90 %, the
// fixing passes that follow each part bring it toward 100 %. Never goes backwards.
#include <QString>

#include <vector>

class DvdImageProgress {
public:
    struct Input {
        QString path;
        double bytes = 0;
    };
    explicit DvdImageProgress(std::vector<Input> inputs);
    // Feeds one output line; returns the percentage when the line moved it, else -1.
    double Feed(const QString& line);
    double Percent() const { return m_percent; }

private:
    double Raise(double p);
    std::vector<Input> m_inputs;
    double m_total = 0;
    double m_doneBefore = 0;  // bytes of the files finished before the current one
    double m_currentSize = 0; // bytes of the current file
    double m_startMb = 0;     // "at NMB" when the current file began
    double m_lastMb = 0;      // the last "at NMB" seen
    double m_readBytes = 0;   // best estimate of the bytes read so far
    double m_percent = 0;
};
