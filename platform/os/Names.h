#pragma once
// The names by which the program knows its station and user.
#include <QString>

// The short host name in capitals, as Windows reported its computer names.
QString GetComputerName();
// The login name of the user the program runs as.
QString GetUserName();

// Tests set their own names, in process here or for a started program through
// QUORBEL_COMPUTER_NAME and QUORBEL_USER_NAME; an empty value returns to the
// system's.
void SetComputerNameForTests(const QString& Name);
void SetUserNameForTests(const QString& Name);
