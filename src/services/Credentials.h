#pragma once

#include <QString>

// The password hash the server compares and the mobile-number rule, shared by the client
// and the development server. Stateless.
class Credentials {
  public:
    static QString encodePassword(const QString& password);
    static QString encodePasswordWithsha1(const QString& password);
    static bool isMobileNumber(const QString& text);
};
