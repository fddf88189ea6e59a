#include "dos/dos_error.h"

const uint8_t DeviceErrorTable[14] = {
    70,   // 0 disk write-protected
    68,   // 1 unrecognised unit
    71,   // 2 drive not ready
    57,   // 3 unrecognised command
    57,   // 4 data error (CRC)
    57,   // 5 bad request structure length
    57,   // 6 seek error
    72,   // 7 unrecognised media type
    57,   // 8 sector not found
    27,   // 9 printer out of paper
    25,   // 10 write fault
    57,   // 11 read fault
    57,   // 12 general failure
    127,  // 13 and above
};

const uint8_t FailureCodeTable[34] = {
    0,    // 0 no error
    127,  // 1 invalid function
    53,   // 2 file not found
    76,   // 3 path not found
    78,   // 4 too many open files
    75,   // 5 access denied
    52,   // 6 invalid handle
    127,  // 7 memory control blocks destroyed
    127,  // 8 insufficient memory
    127,  // 9 invalid memory block address
    127,  // 10 invalid environment
    127,  // 11 invalid format
    127,  // 12 invalid access code
    127,  // 13 invalid data
    127,  // 14 reserved
    77,   // 15 invalid drive
    75,   // 16 attempt to remove the current directory
    74,   // 17 not the same device
    53,   // 18 no more files
    64,   // 19 the file name is empty or too long
    58,   // 20 the name already exists
    61,   // 21 a write stored fewer bytes than given
    67,   // 22 creation denied and the name has no directory entry
    62,   // 23 a read delivered fewer bytes than asked, or none
    80,   // 24 reserved
    81,   // 25 reserved
    82,   // 26 reserved
    83,   // 27 zero-length text or buffer, or a line longer than the buffer
    84,   // 28 reserved
    73,   // 29 the service is not available
    85,   // 30 lock violation
    86,   // 31 sharing violation
    87,   // 32 creation denied because the existing file is read-only
    127,  // 33 and above
};
