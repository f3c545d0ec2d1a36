// Sets an environment variable for the life of a scope and puts back what
// was there before (or removes it), also when a check fails on the way.
#ifndef ZVO_TEST_SCOPEDENV_H
#define ZVO_TEST_SCOPEDENV_H

#include <QByteArray>
#include <QtGlobal>

namespace zvoTest {

class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_before(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_wasSet)
            qputenv(m_name, m_before);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    QByteArray m_before;
    bool m_wasSet;
};

} // namespace zvoTest

#endif
