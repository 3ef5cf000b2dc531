# sources of the net services are added here
