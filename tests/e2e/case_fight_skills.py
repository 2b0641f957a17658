"""A player of class 0 kills a monster with each attack skill of its class (skillfight.py)."""
from skillfight import fight_class


def run(args, work):
    fight_class(args, work, 0)
