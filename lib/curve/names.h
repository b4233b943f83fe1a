// Descriptor names of small-angle scattering: the curve unit's SANS table
// and the 2-D unit's parameter names start from the same 32.
#pragma once

namespace rl::curve {

inline constexpr const char* kSansNames[32] = {
    "Theta-0 Detector offset angle", "X0 cms Beam centre", "Y0 cms Beam centre",
    "Delta-R cms regrouping step", "SD m Sample-detector distance",
    "Angstroms incident wavelength", "m collimation distance", "concentration",
    "ISUM central window sum", "flux monitor counts", "degrees detector sector width",
    "degrees sector orientation", "% FWHM_wavelength spread", "mm source slit width x",
    "mm source slit height y", "mm sample width x", "mm sample height y",
    "mm detector x pixel size", "mm detector y pixel size", "degrees sample normal/beam",
    "K sample temperature", "sample transmission", "mm sample thickness",
    "counting time secs", "reserved", "reserved", "reserved", "reserved", "reserved",
    "reserved", "reserved", "reserved"};

}  // namespace rl::curve
