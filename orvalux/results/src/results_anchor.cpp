// Results sources are added here.
