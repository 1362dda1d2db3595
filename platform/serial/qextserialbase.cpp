/*
 * Stores port name and query mode without touching an open port; the derived class reads them in
 * open(), so set both before calling it.
 */
#include "platform/serial/qextserialbase.h"

QextSerialBase::QextSerialBase(const QString& name, QueryMode mode)
    : m_PortName(name), m_QueryMode(mode)
{
}

QextSerialBase::~QextSerialBase() = default;

void QextSerialBase::setPortName(const QString& name)
{
    m_PortName = name;
}

QString QextSerialBase::portName() const
{
    return m_PortName;
}

void QextSerialBase::setQueryMode(QueryMode mode)
{
    m_QueryMode = mode;
}

QextSerialBase::QueryMode QextSerialBase::queryMode() const
{
    return m_QueryMode;
}
