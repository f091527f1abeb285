#pragma once

#include <QByteArray>

#include <functional>
#include <sys/types.h>

namespace Quorvel {

// Reads the reading end of one output pipe of a program to its end, keeping only the first
// bytes up to a cap: a program that writes more never blocks on a full pipe, and memory stays
// bounded. Main thread only.
class CappedPipeReader {
public:
    // Takes ownership of fd, which must be non-blocking; onFinished is called once the pipe
    // reached its end (every writer closed it).
    CappedPipeReader(int fd, qsizetype cap, std::function<void()> onFinished);
    ~CappedPipeReader();
    CappedPipeReader(const CappedPipeReader &) = delete;
    CappedPipeReader &operator=(const CappedPipeReader &) = delete;

    // True once the pipe reached its end or was closed.
    bool isFinished() const { return m_fd < 0; }
    // The first bytes read, at most the cap.
    QByteArray bytes() const { return m_bytes; }

    // Stops reading and closes the pipe; a writer that goes on gets a broken pipe.
    void close();
    // Takes what the pipe holds now, up to the cap, without waiting for more: output written
    // before a stop is kept even when the event loop had no turn to read it yet (a loaded
    // machine). Says nothing of the pipe's end; close() follows.
    void takeWaiting();

private:
    void readAvailable();
    // One read of at most a pipe buffer, kept up to the cap: what read() returned.
    ssize_t readChunk();

    int m_fd;
    qsizetype m_cap;
    QByteArray m_bytes;
    std::function<void()> m_onFinished;
};

} // namespace Quorvel
