// The libraries' decoders need nothing per thread.
#include "platform/PictureFormats.h"

TDecoderThread::TDecoderThread() = default;
TDecoderThread::~TDecoderThread() = default;
