// The stopwatch; it cannot fail.
#include "zRCommonBase/zRTimer.h"

zRTimer::zRTimer(bool start) {
    if (start)
        Start();
}

// Starting again while running drops the time since the last start, as only Stop adds to total_.
void zRTimer::Start() {
    started_ = Clock::now();
    running_ = true;
}

double zRTimer::Stop() {
    if (!running_)
        return 0.0;
    last_ = std::chrono::duration<double>(Clock::now() - started_).count();
    total_ += last_;
    running_ = false;
    return last_;
}

// Reads the clock without stopping; once stopped it repeats the last measured stretch.
double zRTimer::ElapsedSeconds() const {
    if (running_)
        return std::chrono::duration<double>(Clock::now() - started_).count();
    return last_;
}

void zRTimer::Reset() {
    *this = zRTimer();
}
