/*
 * Keeps the message as UTF-8 in the runtime_error base and decodes it again on reading.
 */
#include "platform/os/Exception.h"

Exception::Exception(const QString& Msg)
    : std::runtime_error(Msg.toUtf8().toStdString())
{
}

QString Exception::Message() const
{
    return QString::fromUtf8(what());
}

EAbort::EAbort() : Exception(QStringLiteral("Vorgang abgebrochen"))
{
}

void Abort()
{
    throw EAbort();
}
