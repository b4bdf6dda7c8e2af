"""Sizes of a few bases in their symmetry sectors."""
import _tarnvex_cpp as tv


def sector(**fields):
    s = tv.Sector()
    for name, value in fields.items():
        setattr(s, name, value)
    return s


def main():
    cases = [
        ("spin-1/2 chain, 24 sites, Sz = 0", tv.SpinHalfBasis(24, sector(use_sz=True, sz2=0))),
        ("spin-1 chain, 10 sites, Sz = 0", tv.SpinSBasis(10, 1.0, sector(use_sz=True, sz2=0))),
        ("spinless fermions, 20 sites, 10 particles", tv.FermionBasis(20, sector(use_n=True, n=10))),
        ("Hubbard, 10 sites, half filling", tv.HubbardBasis(10, sector(use_nup=True, nup=5, use_ndn=True, ndn=5))),
        ("t-J, 12 sites, one hole per spin", tv.TJBasis(12, sector(use_nup=True, nup=5, use_ndn=True, ndn=5))),
    ]
    for label, basis in cases:
        print(f"{label:45s} {basis.size():>12,d} states")


if __name__ == "__main__":
    main()
