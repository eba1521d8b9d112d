#pragma once

// Test hooks: environment variables that only the tests set, read once at start, so that a test
// can play a slow computer or see how a start ends without a player. A player never sets them;
// unset, the program behaves as it would without them.
struct StartTestHooks
{
    // TARNWICK_TEST_START_DELAY_MS (test hook): a first start waits this long after it listens,
    // before it makes its window, as a slow or loaded computer would.
    int startDelayMs = 0;
    // TARNWICK_TEST_ANSWER_WAIT_MS (test hook): how long a later start waits for a first that
    // does not answer; -1 when unset.
    int answerWaitMs = -1;
    // TARNWICK_TEST_CLOSE_WARNING (test hook, any non-empty value): the warning about a first that
    // does not answer closes itself as soon as it shows, as a player's OK would close it.
    bool closeWarning = false;

    static StartTestHooks fromEnvironment();

    // answerWaitMs when set, otherwise normalMs.
    int answerWait(int normalMs) const;
    // Sleeps for startDelayMs.
    void delayStart() const;
    // When closeWarning is set, closes the first modal box that appears in the event loop.
    void closeWarningWhenShown() const;
};
