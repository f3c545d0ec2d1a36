// Systems without device notifications here: the watch looks now and then.
#include "zvodevicenotifier.h"

zvoDeviceNotifier *zvoDeviceNotifier::create(QObject *)
{
    return nullptr;
}
