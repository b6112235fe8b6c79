#pragma once

#include <string>

// The standalone program's one-instance-per-user rule: an exclusive POSIX
// record lock on a file in the user's own settings folder, held for the
// lifetime of this object (the system drops it when the process ends, a
// crash included).
//
// JUCE's own rule locks a file named after the program in /var/tmp, one for
// the whole machine: a second user could not start the program while
// another user's instance ran, and any user could block everybody by
// creating that file first.
class SingleInstanceLock
{
public:
    enum class State
    {
        acquired,      // this process is the one instance
        heldElsewhere, // another process of this user holds it
        unavailable    // the file cannot be made or locked (no rule applies)
    };

    explicit SingleInstanceLock(const std::string& lockFilePath);
    ~SingleInstanceLock();

    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    State getState() const noexcept { return state; }

private:
    int descriptor = -1;
    State state = State::unavailable;
};
