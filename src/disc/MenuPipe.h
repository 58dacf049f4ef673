#pragma once
// A named pipe through which a reader that starts early (dvdauthor, authoring the titles
// before the menu exists) gets a file written later: the reader's open never blocks, its
// reads wait until Feed supplies the data, and it sees the end once everything has been
// read. The pipe is a reader too, so a reader that dies never raises SIGPIPE here.
//
// Thread contract: one thread uses a pipe; `keepGoing` is called on it between waits.
#include <QByteArray>
#include <QString>

#include <functional>

class MenuPipe {
public:
    MenuPipe() = default;
    ~MenuPipe(); // closes and removes the pipe
    MenuPipe(const MenuPipe&) = delete;
    MenuPipe& operator=(const MenuPipe&) = delete;

    // Makes the pipe at `path` (owner only). False with `error` set when it cannot.
    bool Create(const QString& path, QString& error);
    // Writes `data` and waits until the reader has taken all of it, then ends the stream.
    // Returns false when `keepGoing` returns false first (the reader is gone or a stop
    // was asked), or on a write error (with `error` set); the stream is ended either way.
    bool Feed(const QByteArray& data, const std::function<bool()>& keepGoing, QString& error);
    QString Path() const { return m_path; }

private:
    void Close();
    QString m_path;
    int m_fd = -1;
};
