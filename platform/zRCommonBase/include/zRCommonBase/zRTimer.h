// zRTimer: a stopwatch on the monotonic clock, in seconds. It cannot fail; reading a timer that
// never ran answers 0.
#pragma once

#include <chrono>

class zRTimer {
public:
    // A new timer is stopped with nothing measured; pass true to start it at once.
    explicit zRTimer(bool start = false);

    // Starts a new interval; a running timer restarts it. The total is kept.
    void Start();
    // Ends the current interval, adds it to the total and answers its length; 0 when stopped.
    double Stop();
    bool IsRunning() const { return running_; }
    // Length of the current interval so far, or of the last one when stopped.
    double ElapsedSeconds() const;
    // Sum of all ended intervals.
    double TotalSeconds() const { return total_; }
    void Reset();

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point started_{};
    double last_ = 0.0;
    double total_ = 0.0;
    bool running_ = false;
};
