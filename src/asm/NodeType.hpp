#pragma once

#include <cstdint>

namespace velora {

// The kind of a play/load graph node; a node carries exactly one of these bits.
enum NodeType : int32_t {
    eLOAD = 1,
    ePLAY = 2,
    eBRANCH = 4,
    eLOOP = 8,
    eSETVAR = 16,
    eRATE = 32,
    eLOCK = 64,
    eUNLOCK = 128,
    eSYNC_BRENLO = 256,
    eTABLE = 512,
    eDUMMYPLAY = 2048,
    eSETPRECOMP = 4096,
    eSYNC_DASTRO = 8192,
    ePLAINLOAD = 16384,
    eAWG_READY = 32768,
};

}  // namespace velora
