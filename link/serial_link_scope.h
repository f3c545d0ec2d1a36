// For C++ callers that keep a link state of their own: makes it the
// library's current one for the calls of a scope and restores the previous
// one at its end, so that two ends of a link can live in one process.
#ifndef ZVO_SERIAL_LINK_SCOPE_H
#define ZVO_SERIAL_LINK_SCOPE_H

#include "serial_frame.h"

class serial_link_scope
{
public:
    explicit serial_link_scope(_zvo_link_t *link) : m_previous(serial_link_use(link)) {}
    ~serial_link_scope() { serial_link_use(m_previous); }
    serial_link_scope(const serial_link_scope &) = delete;
    serial_link_scope &operator=(const serial_link_scope &) = delete;

private:
    _zvo_link_t *m_previous;
};

#endif
