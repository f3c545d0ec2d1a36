// Facts of the Tonwerk module's protocol that the tool and the module
// emulator share: object ids, transfer result codes, the module's USB ids and
// its update drive. Commands are in serial_object.h, frames in serial_frame.h.
#ifndef ZVO_PROTOCOL_H
#define ZVO_PROTOCOL_H

#include <stdint.h>

// Object ids.
#define ZVO_OBJ_ARTICLE          0x001u  // article number (text)
#define ZVO_OBJ_SW_VERSION       0x002u  // software version and date
#define ZVO_OBJ_OBJECT_LIST      0x003u  // list of the module's objects
#define ZVO_OBJ_UPDATE_MODE      0x004u  // restart into the update drive
#define ZVO_OBJ_REQUIRED_APP     0x005u  // application version the module requires
#define ZVO_OBJ_CONSOLE          0x006u  // diagnostics console (no messages)
#define ZVO_OBJ_TEST_SPEED       0x100u  // virtual engine speed for testing
#define ZVO_OBJ_CAPABILITIES     0x101u  // profile capabilities
#define ZVO_OBJ_ACTIVE_PROFILE   0x102u
#define ZVO_OBJ_CARS             0x103u  // supported cars, car selection
#define ZVO_OBJ_SYSTEM_STATUS    0x104u
#define ZVO_OBJ_FACTORY_DEFAULTS 0x105u  // factory defaults of the whole module
#define ZVO_OBJ_DRIVE_SELECT     0x106u  // drive-select assignment table
#define ZVO_OBJ_CC_LEVER         0x107u  // cruise-control lever option
#define ZVO_OBJ_ESM              0x108u  // ESM types and selection
#define ZVO_OBJ_IGNORE_DS        0x109u  // ignore drive-select option
#define ZVO_OBJ_PROFILE_BASE     0x200u  // profile n is ZVO_OBJ_PROFILE_BASE + n
#define ZVO_OBJ_PROFILE_FIRST    0x201u
#define ZVO_OBJ_PROFILE_LAST     0x206u
#define ZVO_PROFILE_COUNT        6

// System status (object 0x104), data byte 2: the connections.
#define ZVO_CONN_ESM             0x01u   // the ESM is connected
#define ZVO_CONN_CAN1            0x02u   // data on CAN 1
#define ZVO_CONN_CAN2            0x04u   // data on CAN 2
#define ZVO_CONN_ALL             0x07u
// System status, data byte 5: the vehicle signals detected.
#define ZVO_SIGNAL_THROTTLE      0x01u   // throttle position
#define ZVO_SIGNAL_RPM           0x02u   // engine speed
#define ZVO_SIGNAL_DRIVE_SELECT  0x04u   // drive-profile selection
#define ZVO_SIGNAL_CC_LEVER      0x08u   // cruise-control lever
#define ZVO_SIGNAL_SPEED         0x10u   // vehicle speed
#define ZVO_SIGNAL_ALL           0x1Fu
// System status, data bytes 3-4: not used, 0xFFFF.
#define ZVO_STATUS_UNUSED        0xFFFFu

// List entries that are no entry: a car id 0xFFFF in the supported cars
// (object 0x103), an ESM id 0xFF in the ESM types (object 0x108).
#define ZVO_CAR_NONE             0xFFFFu
#define ZVO_ESM_NONE             0xFFu
// Id of the car list's first entry, "choose a car"; never sent by the module.
#define ZVO_CAR_CHOOSE           0xFFFEu

// Result code of a write confirmation (data byte 0 of command 14).
#define ZVO_RESULT_APPLIED      3u  // written, not stored
#define ZVO_RESULT_FAILED       4u
#define ZVO_RESULT_STORED       5u  // stored permanently
#define ZVO_RESULT_STORE_FAILED 6u

// Detail codes (data bytes 1 and 2) of a failed write, as the module sends them.
#define ZVO_DETAIL_MALFORMED    1u  // too short, wrong count; second byte: record index
#define ZVO_DETAIL_RANGE        2u  // value out of range; second byte: value index
#define ZVO_DETAIL_DUPLICATE    3u  // drive-select mode given twice; second byte: row
#define ZVO_DETAIL_UNAVAILABLE  4u  // not available for the selected car
#define ZVO_DETAIL_NOT_STORED   1u  // with ZVO_RESULT_STORE_FAILED: storage failed

// The module on USB: its serial port's ids, and its update drive.
#define ZVO_USB_VENDOR_ID       0xFFFFu
#define ZVO_USB_PRODUCT_ID      0x0005u
#define ZVO_UPDATE_DRIVE_SIZE   512000
#define ZVO_FIRMWARE_PROBE_FILE "/firmware.zvo"  // its presence means: stuck in update mode

// Line settings of the module's serial port.
#define ZVO_BAUD_RATE           1000000

// Marker byte that leads the ESM value in every ESM store (object 0x108).
#define ZVO_ESM_STORE_MARKER    0x01u

// The module must report a software version above this one (major * 256 + minor).
#define ZVO_MIN_MODULE_VERSION  0x0433u  // 4.51
// The version of the link protocol and object catalogue this program
// speaks; raised when either changes in a way a module or a script sees.
#define ZVO_PROTOCOL_VERSION    1

#endif
