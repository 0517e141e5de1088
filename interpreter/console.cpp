// The console keystroke read of the digit-key command: keys come from the
// controlling terminal, not from standard input, one at a time without
// waiting for Enter, and are echoed to the terminal.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "caskel.h"

static int consoleFd = -1;
static termios savedSettings;
static termios keySettings;

static const int caughtSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};
const size_t CAUGHT_SIGNAL_COUNT = sizeof caughtSignals / sizeof caughtSignals[0];
static struct sigaction savedActions[CAUGHT_SIGNAL_COUNT];

// A signal that ends or suspends the process while a key is awaited must
// not leave the terminal without line editing and echo: restore it, then
// let the signal act as it would. After a suspension the key read goes on,
// so the key settings come back when the process is continued.
static void RestoreAndPass(int signalNumber)
{
    tcsetattr(consoleFd, TCSANOW, &savedSettings);
    struct sigaction own;
    sigaction(signalNumber, nullptr, &own);
    signal(signalNumber, SIG_DFL);
    sigset_t thisSignal;
    sigemptyset(&thisSignal);
    sigaddset(&thisSignal, signalNumber);
    sigprocmask(SIG_UNBLOCK, &thisSignal, nullptr);
    raise(signalNumber);
    // Only a suspension comes back here.
    sigaction(signalNumber, &own, nullptr);
    tcsetattr(consoleFd, TCSANOW, &keySettings);
}

static void CatchSignals()
{
    struct sigaction action = {};
    action.sa_handler = RestoreAndPass;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < CAUGHT_SIGNAL_COUNT; i++)
        sigaction(caughtSignals[i], &action, &savedActions[i]);
}

static void ReleaseSignals()
{
    for (size_t i = 0; i < CAUGHT_SIGNAL_COUNT; i++)
        sigaction(caughtSignals[i], &savedActions[i], nullptr);
}

int ReadConsoleDigit()
{
    consoleFd = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (consoleFd < 0)
        return -1;
    if (tcgetattr(consoleFd, &savedSettings) != 0) {
        close(consoleFd);
        return -1;
    }
    keySettings = savedSettings;
    keySettings.c_lflag &= ~(ICANON | ECHO);
    keySettings.c_cc[VMIN] = 1;
    keySettings.c_cc[VTIME] = 0;
    CatchSignals();
    tcsetattr(consoleFd, TCSANOW, &keySettings);

    int32_t lastKey = 0;
    int digit = -1;
    while (digit < 0) {
        unsigned char key;
        ssize_t got = read(consoleFd, &key, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            break;
        lastKey = key;
        ssize_t echoed = write(consoleFd, &key, 1);
        (void)echoed;  // a terminal that takes no echo still delivers keys
        if (lastKey >= '0' && lastKey <= '9')
            digit = lastKey - '0';
    }

    tcsetattr(consoleFd, TCSANOW, &savedSettings);
    ReleaseSignals();
    close(consoleFd);
    consoleFd = -1;
    return digit;
}
