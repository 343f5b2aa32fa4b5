// The AL and ALC types and codes of the mixer's interface: the scalar types,
// the error codes, source, listener and buffer parameters, source states,
// sample formats, distance models and the device queries.
#pragma once

#include <cstdint>

using ALboolean = char;
using ALchar = char;
using ALbyte = signed char;
using ALubyte = unsigned char;
using ALshort = int16_t;
using ALushort = uint16_t;
using ALint = int32_t;
using ALuint = uint32_t;
using ALsizei = int32_t;
using ALenum = int32_t;
using ALfloat = float;
using ALdouble = double;
using ALvoid = void;

using ALCboolean = char;
using ALCchar = char;
using ALCint = int32_t;
using ALCuint = uint32_t;
using ALCsizei = int32_t;
using ALCenum = int32_t;
using ALCvoid = void;

namespace zezurava {
// Declared inside the mixer's namespace; the global ALCcontext and ALCdevice aliases below let
// code written against the AL names work directly on these mixer records.
struct ALCcontext;
struct ALCdevice_struct;
}  // namespace zezurava
using ALCcontext = zezurava::ALCcontext;
using ALCdevice = zezurava::ALCdevice_struct;

// Booleans are char-sized, so a nonzero value other than 1 does not compare equal to AL_TRUE or
// ALC_TRUE.
inline constexpr ALboolean AL_FALSE = 0;
inline constexpr ALboolean AL_TRUE = 1;
inline constexpr ALCboolean ALC_FALSE = 0;
inline constexpr ALCboolean ALC_TRUE = 1;
// AL_NONE is also the context's distance model until alDistanceModel writes one.
inline constexpr ALenum AL_NONE = 0;

// Errors.
inline constexpr ALenum AL_NO_ERROR = 0;
// AL_NO_ERROR is 0, so a context's error field that was never written reads as no error.
inline constexpr ALenum AL_INVALID_NAME = 0xA001;
inline constexpr ALenum AL_INVALID_ENUM = 0xA002;
inline constexpr ALenum AL_INVALID_VALUE = 0xA003;

// Source and listener parameters.
inline constexpr ALenum AL_SOURCE_RELATIVE = 0x202;
inline constexpr ALenum AL_CONE_INNER_ANGLE = 0x1001;
inline constexpr ALenum AL_CONE_OUTER_ANGLE = 0x1002;
inline constexpr ALenum AL_PITCH = 0x1003;
inline constexpr ALenum AL_POSITION = 0x1004;
inline constexpr ALenum AL_DIRECTION = 0x1005;
inline constexpr ALenum AL_VELOCITY = 0x1006;
inline constexpr ALenum AL_LOOPING = 0x1007;
inline constexpr ALenum AL_BUFFER = 0x1009;
inline constexpr ALenum AL_GAIN = 0x100A;
inline constexpr ALenum AL_MIN_GAIN = 0x100D;
inline constexpr ALenum AL_MAX_GAIN = 0x100E;
inline constexpr ALenum AL_ORIENTATION = 0x100F;
// Queried on a source, this answers one of the state codes below, AL_INITIAL to AL_STOPPED; the
// OpenAL device compares it with AL_PLAYING to restart its system source.
inline constexpr ALenum AL_SOURCE_STATE = 0x1010;
inline constexpr ALenum AL_BUFFERS_QUEUED = 0x1015;
// The OpenAL device's thread polls this to learn that a queued buffer has been played and can be
// refilled.
inline constexpr ALenum AL_BUFFERS_PROCESSED = 0x1016;
inline constexpr ALenum AL_REFERENCE_DISTANCE = 0x1020;
inline constexpr ALenum AL_ROLLOFF_FACTOR = 0x1021;
inline constexpr ALenum AL_CONE_OUTER_GAIN = 0x1022;
inline constexpr ALenum AL_MAX_DISTANCE = 0x1023;
inline constexpr ALenum AL_SEC_OFFSET = 0x1024;
inline constexpr ALenum AL_SAMPLE_OFFSET = 0x1025;
inline constexpr ALenum AL_BYTE_OFFSET = 0x1026;
inline constexpr ALenum AL_SOURCE_TYPE = 0x1027;
inline constexpr ALenum AL_UNDETERMINED = 0x1030;
// The mixer's own source parameters: the source's Doppler factor, its
// distance model, and the direct (non-positional) flag.
inline constexpr ALenum AL_DOPPLER_FACTOR = 0xC000;
// The distance-model values below follow this parameter code directly, from 0xD001 to 0xD006.
inline constexpr ALenum AL_DISTANCE_MODEL = 0xD000;
inline constexpr ALenum AL_SOURCE_DIRECT = 0xE000;

// Source states.
inline constexpr ALenum AL_INITIAL = 0x1011;
// A source is in exactly one of these four states at a time.
inline constexpr ALenum AL_PLAYING = 0x1012;
inline constexpr ALenum AL_PAUSED = 0x1013;
inline constexpr ALenum AL_STOPPED = 0x1014;

// Buffer queries.
inline constexpr ALenum AL_FREQUENCY = 0x2001;
inline constexpr ALenum AL_BITS = 0x2002;
inline constexpr ALenum AL_CHANNELS = 0x2003;
// These four buffer queries are separate from the source parameters above and are asked of a
// buffer id.
inline constexpr ALenum AL_SIZE = 0x2004;

// Sample formats.
inline constexpr ALenum AL_FORMAT_MONO8 = 0x1100;
// AL_FORMAT_STEREO16 is every device's default format and the only one the OpenAL device outputs;
// the capture device always records AL_FORMAT_MONO16.
inline constexpr ALenum AL_FORMAT_MONO16 = 0x1101;
inline constexpr ALenum AL_FORMAT_STEREO8 = 0x1102;
inline constexpr ALenum AL_FORMAT_STEREO16 = 0x1103;
// The _LOKI quad codes are distinct values from AL_FORMAT_QUAD8 and AL_FORMAT_QUAD16 below, so a
// switch over formats sees them as separate cases.
inline constexpr ALenum AL_FORMAT_QUAD8_LOKI = 0x10004;
inline constexpr ALenum AL_FORMAT_QUAD16_LOKI = 0x10005;
// Floating-point sample formats, in single and double precision.
inline constexpr ALenum AL_FORMAT_MONO_FLOAT32 = 0x10010;
inline constexpr ALenum AL_FORMAT_STEREO_FLOAT32 = 0x10011;
inline constexpr ALenum AL_FORMAT_MONO_DOUBLE_EXT = 0x10012;
inline constexpr ALenum AL_FORMAT_STEREO_DOUBLE_EXT = 0x10013;
inline constexpr ALenum AL_FORMAT_QUAD8 = 0x1204;
inline constexpr ALenum AL_FORMAT_QUAD16 = 0x1205;
inline constexpr ALenum AL_FORMAT_QUAD32 = 0x1206;
// Each multichannel layout (5.1, 6.1, 7.1) has 8-, 16- and 32-bit codes on consecutive values.
inline constexpr ALenum AL_FORMAT_51CHN8 = 0x120A;
inline constexpr ALenum AL_FORMAT_51CHN16 = 0x120B;
inline constexpr ALenum AL_FORMAT_51CHN32 = 0x120C;
inline constexpr ALenum AL_FORMAT_61CHN8 = 0x120D;
inline constexpr ALenum AL_FORMAT_61CHN16 = 0x120E;
inline constexpr ALenum AL_FORMAT_61CHN32 = 0x120F;
inline constexpr ALenum AL_FORMAT_71CHN8 = 0x1210;
inline constexpr ALenum AL_FORMAT_71CHN16 = 0x1211;
inline constexpr ALenum AL_FORMAT_71CHN32 = 0x1212;

// Distance models.
inline constexpr ALenum AL_INVERSE_DISTANCE = 0xD001;
// Each _CLAMPED model sits on the value just after its unclamped model.
inline constexpr ALenum AL_INVERSE_DISTANCE_CLAMPED = 0xD002;
inline constexpr ALenum AL_LINEAR_DISTANCE = 0xD003;
inline constexpr ALenum AL_LINEAR_DISTANCE_CLAMPED = 0xD004;
inline constexpr ALenum AL_EXPONENT_DISTANCE = 0xD005;
inline constexpr ALenum AL_EXPONENT_DISTANCE_CLAMPED = 0xD006;

// Device queries.
inline constexpr ALCenum ALC_DEVICE_SPECIFIER = 0x1005;
// ALC_CAPTURE_SAMPLES is the only parameter GetIntegerv answers, and the capture thread also asks
// the system device for it before pulling a chunk.
inline constexpr ALCenum ALC_CAPTURE_DEVICE_SPECIFIER = 0x310;
inline constexpr ALCenum ALC_CAPTURE_SAMPLES = 0x312;
