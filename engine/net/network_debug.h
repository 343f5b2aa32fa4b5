// "-networkdebug": while set, the socket code logs its traffic.
#pragma once

extern bool Network_Debug;
