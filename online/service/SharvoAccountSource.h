#pragma once

#include <juce_core/juce_core.h>

namespace Pyrix::online
{
class SharvoAccountListener;

// The component that knows the signed-in account: its e-mail, its token (a
// JSON Web Token with an "exp" claim), a refresh of that token, and
// notifications of sign-in and sign-out to registered listeners. Registering
// a listener twice leaves one registration; notifications are delivered
// without holding a lock that registration or refresh take.
class SharvoAccountSource
{
public:
    static constexpr int signInNotification = 1;
    static constexpr int signOutNotification = 2;

    virtual ~SharvoAccountSource() = default;
    // Empty when nobody is signed in.
    virtual juce::String getAccountEmail() = 0;
    virtual juce::String getAccountToken() = 0;
    // Obtains a fresh account token; answers an error text, empty on success.
    virtual juce::String refreshAccountToken() = 0;
    virtual void addAccountListener(SharvoAccountListener* listener) = 0;
    virtual void removeAccountListener(SharvoAccountListener* listener) = 0;
};

// What the account source calls on a change of the signed-in account.
class SharvoAccountListener
{
public:
    virtual ~SharvoAccountListener() = default;
    virtual void accountNotification(int code) = 0;
};
}
