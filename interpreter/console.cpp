// The console keystroke read of the digit-key command: keys come from the
// controlling terminal, not from standard input, one at a time without
// waiting for Enter. A printable key is echoed to the terminal; a control
// key is not, and a key that the terminal sends as an escape sequence
// (arrows, Insert, Delete, Home, End, PgUp, PgDn, F1 to F12, with or
// without modifiers, or a key pressed with Alt) is read whole as one
// extended key, which is never a digit and echoes nothing.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "caskel.h"

const int ESCAPE = 27;
// How long the rest of an escape sequence may take to follow its first
// byte; an Escape key alone is a lone Escape byte with nothing behind it.
const int SEQUENCE_WAIT_MS = 100;

static int consoleFd = -1;
static termios savedSettings;
static termios keySettings;
// Set from the moment the settings are kept until they are given back, so
// that a signal handled before or after leaves the terminal alone.
static volatile sig_atomic_t terminalTaken = 0;

// The keys waiting in the terminal's input: first those that nobody has
// echoed yet (typed while an earlier read had the echo off), then those
// that the terminal echoed itself when they were typed ahead. The first
// count lasts from one read to the next.
static int notEchoedAhead = 0;
static int echoedAhead = 0;

// The signals by which the terminal, the shell or another process ends or
// stops a job; SIGCONT needs nothing, as a stop comes back into the handler.
static const int caughtSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1,
                                    SIGUSR2, SIGALRM, SIGTSTP, SIGTTIN, SIGTTOU};
const size_t CAUGHT_SIGNAL_COUNT = sizeof caughtSignals / sizeof caughtSignals[0];
static struct sigaction savedActions[CAUGHT_SIGNAL_COUNT];

// Only the foreground job may change the terminal; in the background the
// settings are the shell's.
static int InForeground()
{
    return tcgetpgrp(consoleFd) == getpgrp();
}

// Keeps the terminal's settings as they are now and applies the key
// settings: no line editing, no echo, one byte at a time.
static int TakeTerminal()
{
    if (tcgetattr(consoleFd, &savedSettings) != 0)
        return 0;
    keySettings = savedSettings;
    keySettings.c_lflag &= ~(ICANON | ECHO);
    keySettings.c_cc[VMIN] = 1;
    keySettings.c_cc[VTIME] = 0;
    terminalTaken = 1;
    tcsetattr(consoleFd, TCSANOW, &keySettings);
    return 1;
}

// A signal that ends or stops the process while a key is awaited must not
// leave the terminal without line editing and echo: restore it, then let
// the signal act as it would. After a stop the key read goes on once the
// job is in the foreground again, with the settings it finds then.
static void RestoreAndPass(int signalNumber)
{
    int savedErrno = errno;
    if (terminalTaken && InForeground())
        tcsetattr(consoleFd, TCSANOW, &savedSettings);
    struct sigaction own;
    sigaction(signalNumber, nullptr, &own);
    signal(signalNumber, SIG_DFL);
    sigset_t thisSignal;
    sigemptyset(&thisSignal);
    sigaddset(&thisSignal, signalNumber);
    sigprocmask(SIG_UNBLOCK, &thisSignal, nullptr);
    raise(signalNumber);
    // Only a stop comes back here.
    sigaction(signalNumber, &own, nullptr);
    if (terminalTaken && InForeground())
        TakeTerminal();
    errno = savedErrno;
}

// A signal that the process was started to ignore (nohup, say) stays
// ignored. The others wait while one is handled, so that the terminal is
// given back and taken again in one piece.
static void CatchSignals()
{
    struct sigaction action = {};
    action.sa_handler = RestoreAndPass;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < CAUGHT_SIGNAL_COUNT; i++)
        sigaddset(&action.sa_mask, caughtSignals[i]);
    for (size_t i = 0; i < CAUGHT_SIGNAL_COUNT; i++) {
        sigaction(caughtSignals[i], nullptr, &savedActions[i]);
        if (savedActions[i].sa_handler != SIG_IGN)
            sigaction(caughtSignals[i], &action, nullptr);
    }
}

static void ReleaseSignals()
{
    for (size_t i = 0; i < CAUGHT_SIGNAL_COUNT; i++)
        sigaction(caughtSignals[i], &savedActions[i], nullptr);
}

static int WaitingBytes()
{
    int count = 0;
    if (ioctl(consoleFd, FIONREAD, &count) != 0)
        return 0;
    return count;
}

// Counts the keys typed ahead, now that the read sees them all; those
// beyond the ones left unechoed were echoed by the terminal if it had echo.
static void CountKeysAhead()
{
    int waiting = WaitingBytes();
    if (notEchoedAhead > waiting || !(savedSettings.c_lflag & ECHO))
        notEchoedAhead = waiting;
    echoedAhead = waiting - notEchoedAhead;
}

// What is left behind for the next read: the rest of the keys counted, or,
// once those were all read, every key still waiting, none of them echoed.
static void KeepKeysAhead()
{
    if (echoedAhead == 0)
        notEchoedAhead = WaitingBytes();
}

// Reads one byte from the terminal; -1 when it gives none (closed or hung
// up). `echoed` tells whether the terminal echoed it when it was typed.
static int ReadByte(int* echoed)
{
    unsigned char byte;
    ssize_t got;
    do {
        got = read(consoleFd, &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got != 1)
        return -1;
    *echoed = 0;
    if (notEchoedAhead > 0) {
        notEchoedAhead--;
    } else if (echoedAhead > 0) {
        echoedAhead--;
        *echoed = 1;
    }
    return byte;
}

// The next byte of an escape sequence, or -1 when none follows in time.
static int ReadFollowingByte()
{
    pollfd console = {consoleFd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&console, 1, SEQUENCE_WAIT_MS);
    } while (ready < 0 && errno == EINTR);
    int echoed;
    return ready == 1 ? ReadByte(&echoed) : -1;
}

static int IsParameterByte(int byte)
{
    return byte >= '0' && byte <= '?';  // digits and ; : < = > ?
}

// Reads the rest of an escape sequence after its Escape byte:
// ESC [ parameters final (CSI), ESC O parameters final (SS3), ESC [ [ x
// (the function keys of the Linux console), ESC ESC ... or ESC and one
// byte (a key with Alt), or nothing more (the Escape key alone). Keys
// carry no intermediate bytes, so any byte that is not a parameter ends
// the sequence (rxvt ends its shifted keys with "$").
static void ReadEscapeSequence()
{
    int byte = ReadFollowingByte();
    while (byte == ESCAPE)
        byte = ReadFollowingByte();
    if (byte == '[') {
        byte = ReadFollowingByte();
        if (byte == '[') {
            ReadFollowingByte();
            return;
        }
    } else if (byte == 'O') {
        byte = ReadFollowingByte();
    } else {
        return;
    }
    while (IsParameterByte(byte))
        byte = ReadFollowingByte();
}

static int IsPrintable(int key)
{
    // Bytes from 128 on are parts of characters in a UTF-8 terminal.
    return key >= ' ' && key != 127;
}

// Reads keys until a digit comes; its value, or -1 when the terminal
// gives no more keys.
static int ReadDigitKey()
{
    CountKeysAhead();
    int digit = -1;
    while (digit < 0) {
        int echoed;
        int key = ReadByte(&echoed);
        if (key < 0)
            break;
        if (key == ESCAPE) {
            ReadEscapeSequence();
        } else if (IsPrintable(key) && !echoed) {
            unsigned char shown = key;
            ssize_t written = write(consoleFd, &shown, 1);
            (void)written;  // a terminal that takes no echo still delivers keys
        }
        if (key >= '0' && key <= '9')
            digit = key - '0';
    }
    KeepKeysAhead();
    return digit;
}

int ReadConsoleDigit()
{
    consoleFd = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (consoleFd < 0)
        return -1;
    int digit = -1;
    CatchSignals();
    if (TakeTerminal()) {
        digit = ReadDigitKey();
        terminalTaken = 0;
        // Done in the background, this waits for the foreground again.
        while (tcsetattr(consoleFd, TCSANOW, &savedSettings) != 0 && errno == EINTR) {
        }
    }
    ReleaseSignals();
    close(consoleFd);
    consoleFd = -1;
    return digit;
}
