#pragma once

#include <QStringList>

// Clears this device's traces of the signed-in user: her cached secrets, guide questions,
// collected secrets and comments, and the downloaded pictures no other user's rows still
// show. Her sign-in, other users' rows and every setting but the list cursors stay. The lists
// start again from the server (kSignedInUserTracesCleared tells them).
class TraceCleaner {
  public:
    static const QStringList& tables();
    // False (nothing changed) when nobody is signed in or the database could not do it.
    static bool clearSignedInUserTraces();
};
