/*
 * Carries SIGTERM, SIGINT and SIGHUP from signal context to the Qt event loop through a
 * non-blocking pipe. The constructor opens the pipe before it installs the handler; the handler
 * writes one byte per signal, and the notifier runs readPipe, which emits each byte as a number.
 * The write end is file-wide, as a handler is given no object, and also marks that an instance is
 * in place.
 */
#include "platform/quitsignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// Written by the handler, so a plain int: set before the handlers and cleared after.
volatile sig_atomic_t writeEnd = -1;

extern "C" void onSignal(int signal)
{
    // The interrupted code may be about to check errno, which write can change.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up: dropping this byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    int ends[2];
    if (writeEnd != -1 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd = ends[0];
    writeEnd = ends[1];
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPipe);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_active = true;
    // The call stands left of && so that a failure does not skip the remaining signals.
    for (const int signal : kSignals)
        m_active = ::sigaction(signal, &action, nullptr) == 0 && m_active;
}

QuitSignals::~QuitSignals()
{
    if (m_readEnd == -1)
        return;
    for (const int signal : kSignals)
        std::signal(signal, SIG_DFL);
    ::close(writeEnd);
    writeEnd = -1;
    ::close(m_readEnd);
}

void QuitSignals::readPipe()
{
    unsigned char numbers[16];
    ssize_t count;
    // Ends when the non-blocking read finds the pipe empty.
    while ((count = ::read(m_readEnd, numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(numbers[i]);
    }
}
