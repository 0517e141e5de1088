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

static const int endingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
static struct sigaction savedActions[sizeof endingSignals / sizeof endingSignals[0]];

// A signal that ends the process while a key is awaited must not leave the
// terminal without line editing: restore it, then end as the signal would.
static void RestoreAndEnd(int signalNumber)
{
    tcsetattr(consoleFd, TCSANOW, &savedSettings);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

static void CatchEndingSignals()
{
    struct sigaction action = {};
    action.sa_handler = RestoreAndEnd;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof endingSignals / sizeof endingSignals[0]; i++)
        sigaction(endingSignals[i], &action, &savedActions[i]);
}

static void ReleaseEndingSignals()
{
    for (size_t i = 0; i < sizeof endingSignals / sizeof endingSignals[0]; i++)
        sigaction(endingSignals[i], &savedActions[i], nullptr);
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
    termios keySettings = savedSettings;
    keySettings.c_lflag &= ~(ICANON | ECHO);
    keySettings.c_cc[VMIN] = 1;
    keySettings.c_cc[VTIME] = 0;
    CatchEndingSignals();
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
    ReleaseEndingSignals();
    close(consoleFd);
    consoleFd = -1;
    return digit;
}
